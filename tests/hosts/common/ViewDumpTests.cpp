/*
 * Dumps views to JSON and checks the fields a reader would get. Each test puts views under the
 * root controller's view in a key window, and the fixture writes the dump out and parses it back,
 * so the text form is tested along with the values. Fixed fields come first in a set order,
 * certain kinds of view add their own, and the application dump lists windows and presented
 * controllers.
 */
#include <common/ViewDump.h>

#include <Dispatch/Testing.h>
#include <UIKit/UIBlurEffect.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UITextView.h>
#include <UIKit/UIViewController.h>
#include <UIKit/UIVisualEffectView.h>
#include <UIKit/UIWindow.h>

#include <gtest/gtest.h>

namespace {

// A key window whose root controller's view holds the views under test.
struct ViewDumpTests : testing::Test {
    Ref<UIWindow> window = make<UIWindow>();
    Ref<UIViewController> root = make<UIViewController>();

    void SetUp() override
    {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        Dispatch::runUntilIdle();
    }
    void TearDown() override
    {
        // The application dump lists presented controllers, so one left up could show in a later
        // test. The queue then runs until idle to finish the dismissal.
        if (root->presentedViewController())
            root->dismissViewControllerAnimated(false);
        Dispatch::runUntilIdle();
    }
    // The dump of `view`, as `dump` writes it and a reader parses it back.
    JsonValue dumped(UIView& view)
    {
        auto parsed = JsonValue::parse(ViewDump::view(view, window.get()).write());
        EXPECT_TRUE(parsed);
        // A null value stands in when parsing fails, so the optional is not dereferenced while
        // empty.
        return parsed ? *parsed : JsonValue();
    }
};

TEST_F(ViewDumpTests, APlainViewHasTheFixedFieldsInOrder)
{
    auto box = make<UIView>(CGRectMake(10, 20, 100, 50));
    root->view()->addSubview(box);
    auto json = dumped(*box);
    std::vector<std::string> keys;
    for (const auto& [key, value] : *json.asObject())
        keys.push_back(key);
    std::vector<std::string> expected { "class", "frame", "bounds", "alpha", "hidden", "userInteraction", "transform", "cornerRadius",
        "backgroundColor", "tintColor", "subviews" };
    EXPECT_EQ(keys, expected);
    // An unset colour is written as null; the key itself stays, so the field list is the same.
    EXPECT_TRUE(json.find("backgroundColor")->isNull());
    // Colours are written as red, green, blue, alpha. The box sets no tint of its own, so this is
    // the default one.
    EXPECT_EQ(*json.find("tintColor")->asString(), "#007AFFFF");
    EXPECT_TRUE(json.find("frame")->equals(*JsonValue::parse("[10, 20, 100, 50]")));
}

TEST_F(ViewDumpTests, FramesAreInWindowPointsThroughTransforms)
{
    auto box = make<UIView>(CGRectMake(10, 20, 100, 50));
    auto inner = make<UIView>(CGRectMake(5, 5, 10, 10));
    box->addSubview(inner);
    root->view()->addSubview(box);
    // Set after the frame, so the frame gives the centre and the size before scaling.
    box->setTransform(CGAffineTransformMakeScale(2, 2));
    box->setAlpha(0.5);
    box->setBackgroundColor(UIColor::colorWithRed(1, 0, 0, 0.5));
    box->layer()->setCornerRadius(4);

    auto json = dumped(*box);
    // Scaled about its centre (60, 45): the box covers twice its size, its child moves with it.
    EXPECT_TRUE(json.find("frame")->equals(*JsonValue::parse("[-40, -5, 200, 100]")));
    // Bounds are in the view's own coordinates, so the transform leaves them alone.
    EXPECT_TRUE(json.find("bounds")->equals(*JsonValue::parse("[0, 0, 100, 50]")));
    EXPECT_TRUE(json.find("transform")->equals(*JsonValue::parse("[2, 0, 0, 2, 0, 0]")));
    EXPECT_EQ(*json.find("alpha")->asNumber(), 0.5);
    EXPECT_EQ(*json.find("cornerRadius")->asNumber(), 4);
    // Half alpha is 0.5 × 255 = 127.5, rounded up to 128, which is 80 in hex.
    EXPECT_EQ(*json.find("backgroundColor")->asString(), "#FF000080");
    const auto& child = (*json.find("subviews")->asArray())[0];
    // The child's corner (5, 5) is 45 left of and 20 above the box's centre. Doubled, that is 90
    // and 40, so it lands at (60 − 90, 45 − 40) = (−30, 5).
    EXPECT_TRUE(child.find("frame")->equals(*JsonValue::parse("[-30, 5, 20, 20]")));
}

TEST_F(ViewDumpTests, KindsOfViewsAddTheirOwnFields)
{
    auto label = make<UILabel>();
    label->setText("Albums");
    auto typed = make<UITextView>();
    typed->setText("Hello\nthere");
    auto symbol = make<UIImageView>(UIImage::systemImageNamed("camera.fill"));
    // 4 × 2 pixels of four bytes each. At scale 2 the image measures 2 × 1 points, and that is the
    // size the dump gives.
    std::vector<std::uint8_t> pixels(4 * 2 * 4, 255);
    auto bitmap = make<UIImageView>(UIImage::imageWithCGImage(CGImage::create(4, 2, pixels), 2));
    auto empty = make<UIImageView>();
    auto blur = make<UIVisualEffectView>(UIBlurEffect::effectWithStyle(UIBlurEffectStyle::systemUltraThinMaterialDark));
    auto noEffect = make<UIVisualEffectView>();
    for (auto& view : std::vector<Ref<UIView>> { label, typed, symbol, bitmap, empty, blur, noEffect })
        root->view()->addSubview(view);

    EXPECT_EQ(*dumped(*label).find("text")->asString(), "Albums");
    EXPECT_EQ(*dumped(*typed).find("text")->asString(), "Hello\nthere");
    ASSERT_TRUE(symbol->image()) << "the symbol table should know camera.fill";
    EXPECT_TRUE(dumped(*symbol).find("image")->equals(*JsonValue::parse(R"({"symbol": "camera.fill"})")));
    EXPECT_TRUE(dumped(*bitmap).find("image")->equals(*JsonValue::parse(R"({"size": [2, 1]})")));
    EXPECT_TRUE(dumped(*empty).find("image")->isNull());
    // The style is written as its raw enum value, which is 16 for this one.
    EXPECT_EQ(*dumped(*blur).find("blurStyle")->asNumber(), 16);
    // An effect view without an effect keeps the key with null, whereas a view of another kind,
    // like the label below, lacks the key altogether.
    EXPECT_TRUE(dumped(*noEffect).find("blurStyle")->isNull());
    EXPECT_FALSE(dumped(*label).find("image"));
    // A controller's own view also names the controller's class.
    EXPECT_EQ(*dumped(*root->view()).find("controller")->asString(), "UIViewController");
}

TEST_F(ViewDumpTests, TheApplicationDumpListsWindowsAndPresentedControllers)
{
    auto first = make<UIViewController>();
    root->presentViewController(first, false);
    Dispatch::runUntilIdle();

    auto json = *JsonValue::parse(ViewDump::application().write());
    ASSERT_TRUE(json.find("windows") && json.find("windows")->asArray());
    // Other windows may be listed too, so the test asks only that a UIWindow is among them.
    bool found = false;
    for (const auto& w : *json.find("windows")->asArray())
        found = found || *w.find("class")->asString() == "UIWindow";
    EXPECT_TRUE(found);
    // Only the presented controller is listed: the root has the same class, yet there is a single
    // entry.
    EXPECT_TRUE(json.find("presented")->equals(*JsonValue::parse(R"(["UIViewController"])")));
}

} // namespace
