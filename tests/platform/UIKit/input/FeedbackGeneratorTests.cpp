/*
 * Triggers each kind of feedback generator and reads back the "haptic" entries it leaves in the
 * device log, comparing their text and order.
 */
#include <Foundation/DeviceLog.h>
#include <UIKit/UIFeedbackGenerator.h>

#include <gtest/gtest.h>

TEST(FeedbackGeneratorTests, EachFeedbackRecordsOneHapticEvent)
{
    // The log is shared by the whole process, so entries from earlier tests would spoil the exact
    // list below.
    DeviceLog::clear();
    auto heavy = make<UIImpactFeedbackGenerator>(UIImpactFeedbackStyle::heavy);
    heavy->prepare();
    EXPECT_TRUE(DeviceLog::events("haptic").empty()) << "preparing is silent";
    heavy->impactOccurred();
    // Style 4 is logged as "impact rigid".
    make<UIImpactFeedbackGenerator>(static_cast<UIImpactFeedbackStyle>(4))->impactOccurred();
    // An intensity of 2.0 is held to 1 and logged with two decimals, as "impact light 1.00";
    // impactOccurred() logs no number.
    make<UIImpactFeedbackGenerator>(UIImpactFeedbackStyle::light)->impactOccurredWithIntensity(2.0);
    auto notification = make<UINotificationFeedbackGenerator>();
    notification->notificationOccurred(UINotificationFeedbackType::success);
    notification->notificationOccurred(static_cast<UINotificationFeedbackType>(2));
    notification->notificationOccurred(static_cast<UINotificationFeedbackType>(7)); // not a type: nothing
    make<UISelectionFeedbackGenerator>()->selectionChanged();

    std::vector<std::string> details;
    for (const auto& event : DeviceLog::events("haptic"))
        details.push_back(event.detail);
    // Seven feedback calls give six entries, since notification type 7 is dropped.
    EXPECT_EQ(details, (std::vector<std::string> { "impact heavy", "impact rigid", "impact light 1.00", "notification success",
                           "notification error", "selection" }));
}
