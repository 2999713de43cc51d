// The shared audio session: the category the capture controller asks for lands in the device
// log; the "audio-category" fault refuses it and leaves the old one.
#include "../AVTestSupport.h"

#include <AVFoundation/AVAudioSession.h>

namespace {

using AudioSessionTest = avtest::DeviceTest;

// Asks for the same category twice, first with the fault on and then with it off, and compares the
// session's state and the device log after each attempt. The refusal has to come first, while the
// category is still the one the fixture's reset left.
TEST_F(AudioSessionTest, CategoryIsRecordedOrRefused)
{
    auto audio = AVAudioSession::sharedInstance();
    EXPECT_EQ(audio, AVAudioSession::sharedInstance());
    const auto options = AVAudioSessionCategoryOptionMixWithOthers | AVAudioSessionCategoryOptionAllowBluetooth
        | AVAudioSessionCategoryOptionAllowBluetoothA2DP | AVAudioSessionCategoryOptionAllowAirPlay;
    // The four flags are 0x1, 0x4, 0x20 and 0x40, which add up to 0x65, the number in the log line
    // below.
    EXPECT_EQ(options, 0x65u);

    Faults::set(Fault::audioCategory, true);
    Ref<NSError> error;
    EXPECT_FALSE(audio->setCategory(AVAudioSessionCategoryPlayAndRecord, AVAudioSessionModeDefault, options, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), NSOSStatusErrorDomain);
    EXPECT_EQ(audio->category(), AVAudioSessionCategorySoloAmbient);
    EXPECT_TRUE(DeviceLog::events("audio-session").empty());

    Faults::set(Fault::audioCategory, false);
    EXPECT_TRUE(audio->setCategory(AVAudioSessionCategoryPlayAndRecord, AVAudioSessionModeDefault, options, nullptr));
    EXPECT_EQ(audio->category(), AVAudioSessionCategoryPlayAndRecord);
    EXPECT_EQ(audio->categoryOptions(), options);
    auto events = DeviceLog::events("audio-session");
    // One event after two attempts: the refused one left no trace in the log.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].detail, "category playAndRecord mode default options 0x65");
}

} // namespace
