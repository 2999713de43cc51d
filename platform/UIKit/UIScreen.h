#pragma once
// UIScreen: the main screen of the current device profile. bounds is in points with origin
// (0, 0), portrait; scale is pixels per point. The device appearance (light / dark) lives
// here: the simulator's `appearance` command and tests set it, and every window hears the
// change through traitCollectionDidChange:.
//
// Main thread only.
#include <UIKit/UIView.h>

class UIScreen : public NSObject, public UICoordinateSpace {
public:
    OBJC_CLASS(UIScreen, NSObject)

    static Ref<UIScreen> mainScreen();

    CGRect bounds() const;
    CGRect nativeBounds() const; // pixels
    CGFloat scale() const;
    CGFloat nativeScale() const;

    Ref<UITraitCollection> traitCollection() const;
    UIUserInterfaceStyle deviceUserInterfaceStyle() const { return m_style; }
    // Re-resolves the traits of every window.
    void setDeviceUserInterfaceStyle(UIUserInterfaceStyle style);

    // UICoordinateSpace: the screen's space is the windows' space.
    CGRect coordinateSpaceBounds() const override { return bounds(); }
    CGPoint convertPointToRootSpace(CGPoint point) const override { return point; }
    CGPoint convertPointFromRootSpace(CGPoint point) const override { return point; }

private:
    UIUserInterfaceStyle m_style = UIUserInterfaceStyle::light;
};
