// A finger pulls a page sheet down: far enough and it is dismissed as a swipe-down, a short
// pull springs back, and a pull that starts in content scrolled away from its top scrolls it.
#include "InputFixture.h"

#include <UIKit/UIPresentationController.h>
#include <UIKit/UIScrollView.h>

namespace {

using namespace InputTesting;

class DismissalRecorder : public UIAdaptivePresentationControllerDelegate {
public:
    int dismissed = 0;
    void presentationControllerDidDismiss(UIPresentationController*) override { ++dismissed; }
};

struct SheetFixture : InputFixture {
    Ref<UIViewController> sheet = make<UIViewController>();
    // Hides the base fixture's recorder of the same name. attach() still uses the base's, so the
    // two never mix.
    Ref<DismissalRecorder> recorder = std::make_shared<DismissalRecorder>();

    void SetUp() override
    {
        InputFixture::SetUp();
        root->presentViewController(sheet, true);
        // Gives the animated presentation time to finish, so that the pulls start from a sheet at
        // rest.
        advance(0.3);
        sheet->presentationController()->setDelegate(recorder);
    }
    void TearDown() override
    {
        // A test that pulled the sheet away has nothing left to dismiss. In the others it is still
        // up and has to go before the window does, without an animation to wait for.
        if (root->presentedViewController())
            root->dismissViewControllerAnimated(false);
        settle();
        sheet.reset();
        InputFixture::TearDown();
    }
};

TEST_F(SheetFixture, APullOfAQuarterOfTheSheetDismissesIt)
{
    UITouchSynthesis::TouchSession finger;
    auto down = finger.down(CGPoint { 195, 300 });
    for (int y = 320; y <= 500; y += 20) {
        // Spreads the pull over time: ten moves of 20 points, 0.02 seconds apart, make 200 points
        // in 0.2 seconds.
        Clock::advance(0.02);
        finger.move(down, { CGPoint { 195, double(y) } });
    }
    EXPECT_EQ(sheet->view()->transform().ty, 200) << "the sheet follows the finger";
    finger.up(down);
    advance(0.3);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(recorder->dismissed, 1);
}

TEST_F(SheetFixture, AShortSlowPullSpringsBack)
{
    // 80 points in a whole second: too short and too slow to dismiss, so the sheet must return to
    // exactly where it was.
    UITouchSynthesis::drag({ 195, 300 }, { 195, 380 }, 1.0);
    advance(0.3);
    EXPECT_EQ(root->presentedViewController(), sheet);
    EXPECT_TRUE(CGAffineTransformIsIdentity(sheet->view()->transform()));
    EXPECT_EQ(recorder->dismissed, 0);
}

TEST_F(SheetFixture, APullInScrolledContentScrollsInstead)
{
    auto scroll = make<UIScrollView>(sheet->view()->bounds());
    // Taller content makes an offset of 500 possible, which leaves room to scroll back up.
    scroll->setContentSize({ 390, 3000 });
    sheet->view()->addSubview(scroll);
    scroll->setContentOffset({ 0, 500 });
    settle();
    // The 400 point pull is twice the one that dismisses the sheet above, so what keeps the sheet
    // up is the scrolled content.
    UITouchSynthesis::drag({ 195, 300 }, { 195, 700 }, 0.3);
    advance(0.3);
    EXPECT_EQ(root->presentedViewController(), sheet);
    EXPECT_LT(scroll->contentOffset().y, 500);
}

} // namespace
