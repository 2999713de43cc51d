#pragma once
// The key window of a device profile (the default iPhone, or one without safe-area insets),
// indicators found among its subviews, a label of a fixed width for the size rules, and a
// finger for drags.
#include <Tavik/indicator/HUDIndicatorView.h>

#include <platform/UIKit/UIKitFixture.h>

#include <Foundation/DeviceLog.h>
#include <UIKit/UIDeviceProfile.h>
#include <UIKit/UITouchSynthesis.h>

namespace IndicatorTesting {

// A label that measures `width` × 16 whatever its text, standing in for a text of that width.
class FixedWidthLabel : public UILabel {
public:
    explicit FixedWidthLabel(CGFloat width) : width(width) { }
    CGSize sizeThatFits(CGSize) const override { return { width, 16 }; }
    CGFloat width;
};

struct IndicatorFixture : UIKitTesting::UIKitFixture {
    void SetUp() override
    {
        UIKitFixture::SetUp();
        DeviceLog::clear();
    }

    void TearDown() override
    {
        for (const auto& line : log.lines())
            EXPECT_EQ(line.find("did not settle"), std::string::npos) << line;
        UIKitFixture::TearDown();
    }

    // Replaces the fixture's window by one on a profile like the default with these insets.
    void useWindowWithSafeArea(UIEdgeInsets insets)
    {
        window.reset();
        root.reset();
        settle();
        auto profile = *UIDeviceProfile::named("iphone-14");
        profile.name = "indicator-test";
        profile.safeAreaInsets = insets;
        UIDeviceProfile::setCurrent(profile);
        window = make<UIWindow>();
        root = make<UIKitTesting::RecordingController>("root");
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        settle();
    }

    std::vector<Ref<HUDIndicatorView>> indicators() const
    {
        std::vector<Ref<HUDIndicatorView>> found;
        for (const auto& view : window->subviews())
            if (auto indicator = cast<HUDIndicatorView>(view))
                found.push_back(indicator);
        return found;
    }

    static CGFloat ty(const UIView& view) { return view.transform().ty; }
    static CGFloat presentedTy(const UIView& view) { return view.layer()->presentationLayer()->affineTransform().ty; }
    // The window point at the middle of the indicator as it is shown now.
    static CGPoint middle(const UIView& view) { return { CGRectGetMidX(view.frame()), CGRectGetMidY(view.frame()) }; }
};

} // namespace IndicatorTesting
