#pragma once
// A basic animation whose progress follows a damped spring instead of a curve: the animated
// value is from + (to − from) · (1 − x(t)), where x is the displacement of a mass on a spring
// released at x(0) = 1 with velocity −initialVelocity:
//     mass · x'' + damping · x' + stiffness · x = 0
// t is the time since the animation began, in seconds (the timing function is not applied).
// With ζ = damping / (2·√(stiffness·mass)) below 1 the value overshoots and oscillates, at 1 it
// is critically damped, above 1 it creeps in. initialVelocity is in units of the whole change
// per second (1 = the full distance in one second), positive towards the target.
//
// settlingDuration is the time after which the displacement stays within 0.1 % of the change;
// the animation itself runs for `duration` (commonly set to settlingDuration) and then shows the
// model value.
#include <QuartzCore/CAAnimation.h>

class CASpringAnimation : public CABasicAnimation {
public:
    OBJC_CLASS(CASpringAnimation, CABasicAnimation)
    static Ref<CASpringAnimation> animationWithKeyPath(std::string keyPath);

    double mass() const { return m_mass; }
    void setMass(double mass) { m_mass = mass; }
    double stiffness() const { return m_stiffness; }
    void setStiffness(double stiffness) { m_stiffness = stiffness; }
    double damping() const { return m_damping; }
    void setDamping(double damping) { m_damping = damping; }
    double initialVelocity() const { return m_initialVelocity; }
    void setInitialVelocity(double velocity) { m_initialVelocity = velocity; }

    double settlingDuration() const;
    // The spring a UIKit spring animation uses: mass 1, damping ratio `dampingRatio`
    // (clamped to 0.01..1 and above), stiffness chosen so that it settles in `duration`, and
    // duration set to it.
    void configureForDuration(double duration, double dampingRatio);

    // 1 − x(t): 0 at the start, 1 at rest.
    double springProgressAt(double seconds) const;
    double progressAt(double cycleTime) const override;
    Ref<CAAnimation> copy() const override;

private:
    double m_mass = 1;
    double m_stiffness = 100;
    double m_damping = 10;
    double m_initialVelocity = 0;
};
