#include <QuartzCore/CASpringAnimation.h>

#include <algorithm>
#include <cmath>

namespace {

// Displacement x(t) of the released spring and an upper bound of |x| from t on.
struct Spring {
    double omega0, zeta, v0;

    double x(double t) const
    {
        if (zeta < 1) {
            double wd = omega0 * std::sqrt(1 - zeta * zeta);
            double b = (zeta * omega0 - v0) / wd;
            return std::exp(-zeta * omega0 * t) * (std::cos(wd * t) + b * std::sin(wd * t));
        }
        if (zeta == 1)
            return std::exp(-omega0 * t) * (1 + (omega0 - v0) * t);
        double root = std::sqrt(zeta * zeta - 1);
        double r1 = -omega0 * (zeta - root), r2 = -omega0 * (zeta + root);
        double c2 = (-v0 - r1) / (r2 - r1), c1 = 1 - c2;
        return c1 * std::exp(r1 * t) + c2 * std::exp(r2 * t);
    }

    double envelope(double t) const
    {
        if (zeta < 1) {
            double wd = omega0 * std::sqrt(1 - zeta * zeta);
            double b = (zeta * omega0 - v0) / wd;
            return std::exp(-zeta * omega0 * t) * std::sqrt(1 + b * b);
        }
        if (zeta == 1)
            return std::exp(-omega0 * t) * (1 + std::abs(omega0 - v0) * t);
        double root = std::sqrt(zeta * zeta - 1);
        double r1 = -omega0 * (zeta - root), r2 = -omega0 * (zeta + root);
        double c2 = (-v0 - r1) / (r2 - r1), c1 = 1 - c2;
        return std::abs(c1) * std::exp(r1 * t) + std::abs(c2) * std::exp(r2 * t);
    }
};

Spring springOf(double mass, double stiffness, double damping, double velocity)
{
    mass = std::max(mass, 1e-6);
    stiffness = std::max(stiffness, 1e-6);
    damping = std::max(damping, 0.0);
    return { std::sqrt(stiffness / mass), damping / (2 * std::sqrt(stiffness * mass)), velocity };
}

constexpr double kSettleEpsilon = 0.001;
constexpr double kSettleCap = 60; // seconds; an undamped spring never settles

double settleTime(const Spring& s)
{
    // Walk forward until the bound on |x| stays below epsilon, remembering the last moment the
    // displacement itself was outside it.
    const double step = 1.0 / 240;
    double last = 0;
    for (double t = 0; t <= kSettleCap; t += step) {
        if (std::abs(s.x(t)) >= kSettleEpsilon)
            last = t + step;
        if (s.envelope(t) < kSettleEpsilon)
            break;
    }
    return std::min(last, kSettleCap);
}

} // namespace

Ref<CASpringAnimation> CASpringAnimation::animationWithKeyPath(std::string keyPath)
{
    auto a = make<CASpringAnimation>();
    a->setKeyPath(std::move(keyPath));
    return a;
}

double CASpringAnimation::springProgressAt(double seconds) const
{
    if (seconds <= 0)
        return 0;
    return 1 - springOf(m_mass, m_stiffness, m_damping, m_initialVelocity).x(seconds);
}

double CASpringAnimation::progressAt(double cycleTime) const { return springProgressAt(cycleTime); }

double CASpringAnimation::settlingDuration() const
{
    return settleTime(springOf(m_mass, m_stiffness, m_damping, m_initialVelocity));
}

void CASpringAnimation::configureForDuration(double duration, double dampingRatio)
{
    duration = std::max(duration, 1e-3);
    double zeta = std::max(dampingRatio, 0.01);
    m_mass = 1;
    // Settling time scales as 1/ω0 for a fixed ratio: find the time for ω0 = 1, then scale.
    // The initial velocity enters as v0/ω0, so iterate a few times for it to converge.
    double omega0 = 10;
    for (int i = 0; i < 6; ++i) {
        Spring unit { 1, zeta, m_initialVelocity / omega0 };
        double t1 = settleTime(unit);
        if (t1 <= 0)
            break;
        omega0 = t1 / duration;
    }
    m_stiffness = omega0 * omega0 * m_mass;
    m_damping = 2 * zeta * std::sqrt(m_stiffness * m_mass);
    setDuration(duration);
}

Ref<CAAnimation> CASpringAnimation::copy() const
{
    auto c = make<CASpringAnimation>();
    copyBasicTo(*c);
    c->m_mass = m_mass;
    c->m_stiffness = m_stiffness;
    c->m_damping = m_damping;
    c->m_initialVelocity = m_initialVelocity;
    return c;
}
