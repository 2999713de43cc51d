// The bundle's home page: its configuration and header, the enable switch in the framework's
// slot, the rows that open the options page and the tutorial, and a header without the images
// when they are missing or cannot be decoded.
#include "PrefsBundleFixture.h"

#include <TavikPrefs/TVKConfigViewController.h>

#include <Foundation/NSData.h>
#include <QuorvaneKit/QVTutorialViewController.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIGraphicsImageRenderer.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>

namespace {

// Drives the bundle's home page inside a navigation stack, from its appearance to the pages its
// rows open. Each test puts the files it needs on the device, shows the page through the fixture,
// taps through the window and moves the manual clock on before looking at the result. Settings
// pushes a page onto the stack, while Tutorial presents one over it, so the two are found through
// different properties of root. The images come from files, and the page must stay complete
// without them.
struct HomePageTest : PrefsBundleFixture {
    // A small real PNG at a device path.
    void writePNG(const std::string& path)
    {
        // At scale 1 the 30 by 20 point canvas gives 30 by 20 pixels. A PNG written at the
        // screen's scale would have more pixels, and the size expected of the loaded cover would
        // no longer match.
        auto format = UIGraphicsImageRendererFormat::defaultFormat();
        format->setScale(1);
        UIGraphicsImageRenderer renderer(CGSizeMake(30, 20), format);
        auto png = renderer.PNGDataWithActions([](UIGraphicsImageRendererContext& context) {
            CGContextSetFillColorWithColor(context.CGContext(), UIColor::systemOrangeColor().CGColor());
            context.fillRect(CGRectMake(0, 0, 30, 20));
        });
        // A failed ASSERT returns from this helper alone; the calling test carries on without the
        // file.
        ASSERT_TRUE(png);
        writeHost(path, std::string(reinterpret_cast<const char*>(png->bytes()), png->length()));
    }
};

TEST_F(HomePageTest, ShowsTavikWithItsVersionImagesAndTheSwitchInItsSlot)
{
    // Both files are in place before the page is made, so they are there whenever it loads them.
    writePNG(TVKHomeViewController::heroPath);
    writePNG(TVKHomeViewController::iconPath);
    auto home = showHome();
    const auto& config = home->config();
    ASSERT_TRUE(config);
    EXPECT_EQ(home->prefsConfig(), config);
    EXPECT_EQ(config->tweakName(), "Tavik");
    EXPECT_EQ(config->tweakVersion(), "v1.2");
    EXPECT_FALSE(config->isCategoriesAvailable());
    EXPECT_FALSE(config->isTutorialVideoAvailable());
    EXPECT_EQ(config->singlePrefsClassName(), "TVKConfigViewController");
    ASSERT_TRUE(config->heroCover());
    EXPECT_EQ(config->heroCover()->size(), CGSizeMake(30, 20));
    ASSERT_TRUE(config->heroIcon());

    EXPECT_EQ(root->navigationBar()->titleLabel()->text(), "Tavik");
    EXPECT_EQ(home->nameLabel()->text(), "Tavik");
    EXPECT_EQ(home->versionLabel()->text(), "v1.2");
    EXPECT_FALSE(home->coverView()->isHidden());
    EXPECT_FALSE(home->iconView()->isHidden());
    EXPECT_EQ(home->rowTitles(), (std::vector<std::string> { "Settings", "Tutorial" }));

    const auto& slot = home->toggleContainerView();
    ASSERT_EQ(slot->subviews().size(), 1u);
    // The cast gives null if the slot holds some other kind of view, which the next assertion
    // catches.
    auto toggle = std::dynamic_pointer_cast<TVKToggleView>(slot->subviews()[0]);
    ASSERT_TRUE(toggle);
    EXPECT_EQ(toggle->frame(), slot->bounds()); // pinned to its container
    EXPECT_TRUE(slot->isDescendantOfView(home->tableView().get()));
}

TEST_F(HomePageTest, MissingOrUndecodableImagesLeaveTheHeaderWithoutThem)
{
    struct Case {
        const char* what;
        std::optional<std::string> hero, icon; // file contents; nothing: no file
    };
    // The second icon begins with the real PNG signature and turns to garbage after it, so a check
    // of the first bytes alone would accept it. The length is explicit and takes in the literal's
    // closing zero byte.
    const Case cases[] = {
        { "no files", std::nullopt, std::nullopt },
        { "empty cover, garbage icon", std::string(), std::string("\x89PNG\r\n\x1a\n garbage", 17) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An optional without a value writes no file, which is a different case from a file that
        // cannot be decoded.
        if (c.hero)
            writeHost(TVKHomeViewController::heroPath, *c.hero);
        if (c.icon)
            writeHost(TVKHomeViewController::iconPath, *c.icon);
        auto home = showHome();
        EXPECT_EQ(home->config()->heroCover(), nullptr);
        EXPECT_EQ(home->config()->heroIcon(), nullptr);
        EXPECT_TRUE(home->coverView()->isHidden());
        EXPECT_TRUE(home->iconView()->isHidden());
        // Still the whole page: name first in the header, the switch and both rows.
        EXPECT_LT(home->nameLabel()->frame().origin.y, 60);
        EXPECT_EQ(home->toggleContainerView()->subviews().size(), 1u);
        EXPECT_EQ(home->rowTitles().size(), 2u);
        // Takes the page off the stack and lets the change finish, so the next case starts from
        // the same root.
        root->popViewControllerAnimated(false);
        settle();
    }
}

TEST_F(HomePageTest, TheSettingsRowOpensTheOptionsPage)
{
    auto home = showHome();
    // The index path is section 0, row 0.
    auto cell = home->tableView()->cellForRowAtIndexPath({ 0, 0 });
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->textLabel()->text(), "Settings");
    tap(*cell);
    advance(1);
    // The push has to finish before the top controller is read, hence the clock step above. The
    // cast then checks the page's class.
    auto page = std::dynamic_pointer_cast<TVKConfigViewController>(root->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title(), "Settings");
    EXPECT_EQ(page->prefsConfig()->tweakName(), "Tavik");
    EXPECT_EQ(page->prefsConfig()->plistName(), "PrimarySetting");
    // The back button carries the title of the page underneath, the home page.
    EXPECT_EQ(root->navigationBar()->backButton()->currentTitle(), "Tavik");
}

TEST_F(HomePageTest, TheTutorialRowPresentsTheSevenSteps)
{
    auto home = showHome();
    // Clears earlier events, so the haptic list below holds just what the tap caused.
    DeviceLog::clear();
    tap(*home->tableView()->cellForRowAtIndexPath({ 0, 1 }));
    advance(1);
    // Presented over the whole navigation stack, as a page sheet.
    auto tutorial = std::dynamic_pointer_cast<QVTutorialViewController>(root->presentedViewController());
    ASSERT_TRUE(tutorial);
    EXPECT_EQ(haptics(), std::vector<std::string> { "impact light" });
    EXPECT_EQ(tutorial->tweakName(), "Tavik");
    EXPECT_EQ(tutorial->subtitle(), "A walk through tutorial how to use Tavik");
    std::vector<std::string> icons;
    for (const auto& step : tutorial->tutorialArray())
        icons.push_back(step->icon());
    // The introduction with the timer icon is step 0, so the index of each later step equals the
    // number in its symbol: steps[4] has "4.square.fill".
    EXPECT_EQ(icons, (std::vector<std::string> { "timer", "1.square.fill", "2.square.fill", "3.square.fill", "4.square.fill",
                         "5.square.fill", "6.square.fill" }));
    const auto& steps = tutorial->tutorialArray();
    EXPECT_EQ(steps[0]->stepDescription(), "Please take a few minutes of your time to read through to get started.");
    EXPECT_EQ(steps[4]->stepDescription(), "Long press on the ring button to start recording your video");
    // The apostrophes are the typographic one, never the typewriter one.
    for (size_t i : { 2u, 3u, 5u, 6u }) {
        // The index is unsigned and is added to the trace, so a failure names the step it belongs
        // to.
        SCOPED_TRACE(i);
        EXPECT_NE(steps[i]->stepDescription().find("\u2019"), std::string::npos);
        EXPECT_EQ(steps[i]->stepDescription().find('\''), std::string::npos);
    }
    EXPECT_NE(steps[2]->stepDescription().find("choose the timer\u2019s duration"), std::string::npos);
    EXPECT_NE(steps[6]->stepDescription().find("once you\u2019ve made changes"), std::string::npos);
    // On the page: a label and a symbol per step, in order, in a scroll view taller than the screen.
    ASSERT_EQ(tutorial->stepLabels().size(), 7u);
    EXPECT_EQ(tutorial->stepLabels()[3]->text(), steps[3]->stepDescription());
    EXPECT_EQ(tutorial->stepIcons()[6]->image()->symbolName(), "6.square.fill");
    EXPECT_GT(tutorial->scrollView()->contentSize().height, tutorial->scrollView()->bounds().size.height);
    // The close button dismisses it.
    tap(*tutorial->closeButton());
    // The dismissal needs time on the manual clock before root stops reporting a presented
    // controller.
    advance(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

} // namespace
