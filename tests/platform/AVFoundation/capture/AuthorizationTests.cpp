// Camera and microphone authorisation: read from the privacy store, asked through the store's
// scripted answer or the window's prompt, answered on a platform thread and remembered.
#include "../AVTestSupport.h"

#include <AVFoundation/AVCaptureInput.h>
#include <AVFoundation/AVError.h>

using avtest::Outcome;

namespace {

// The tests set a status, a scripted answer or a prompt in the privacy store, request access, and
// wait for the callback before reading the status again. An Outcome records the value, the number
// of calls and the thread, because the reply arrives on another thread. TearDown removes the
// prompt before the base class drains the queues, since the prompts installed here capture local
// variables of a test body that has already returned.
class AuthorizationTest : public avtest::DeviceTest {
protected:
    void TearDown() override
    {
        PrivacyStore::setPrompt(nullptr);
        DeviceTest::TearDown();
    }
};

TEST_F(AuthorizationTest, RequestFollowsTheStoredStatusOrAnswer)
{
    using S = PrivacyStore::Status;
    // An empty stored means no status is set, and an empty answer means nobody scripted one. With
    // neither, and no prompt installed, the request ends as denied.
    struct Case {
        const char* what;
        std::optional<S> stored;
        std::optional<bool> answer;
        bool granted;
        AVAuthorizationStatus after;
    } cases[] = {
        { "undetermined, the user grants", std::nullopt, true, true, AVAuthorizationStatusAuthorized },
        { "undetermined, the user refuses", std::nullopt, false, false, AVAuthorizationStatusDenied },
        { "undetermined, nobody answers", std::nullopt, std::nullopt, false, AVAuthorizationStatusDenied },
        { "denied stays denied whatever the answer", S::denied, true, false, AVAuthorizationStatusDenied },
        { "restricted is not the user's to change", S::restricted, true, false, AVAuthorizationStatusRestricted },
        { "authorised is not asked again", S::authorized, false, true, AVAuthorizationStatusAuthorized },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Runs the fixture's set-up again so each case starts on a new, empty device; otherwise
        // the status remembered from the first case would decide the second. The framework still
        // makes its own calls around the whole test.
        SetUp();
        if (c.stored)
            allow("camera", *c.stored);
        if (c.answer) {
            ASSERT_TRUE(PrivacyStore::setAnswer("camera", *c.answer));
        }
        const auto before = AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo);
        // The cast relies on both status enums using the same numbers for the same states.
        EXPECT_EQ(before, c.stored ? static_cast<AVAuthorizationStatus>(*c.stored) : AVAuthorizationStatusNotDetermined);

        Outcome<bool> granted;
        AVCaptureDevice::requestAccessForMediaType(AVMediaTypeVideo, [&](bool g) { granted.set(g); });
        ASSERT_TRUE(granted.wait());
        EXPECT_EQ(granted.value(), c.granted);
        EXPECT_FALSE(granted.ranOnMainThread());
        EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo), c.after);
        // The microphone is a service of its own.
        EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeAudio), AVAuthorizationStatusNotDetermined);
        TearDown();
    }
}

TEST_F(AuthorizationTest, WithoutAScriptedAnswerTheSystemPromptDecides)
{
    Outcome<std::string> asked;
    std::function<void(bool)> answer;
    // The reply is kept instead of called, so the test chooses the moment the user taps and can
    // look at the state while the prompt is open.
    PrivacyStore::setPrompt([&](const std::string& service, std::function<void(bool)> reply) {
        asked.set(service);
        answer = std::move(reply);
    });
    Outcome<bool> granted;
    AVCaptureDevice::requestAccessForMediaType(AVMediaTypeAudio, [&](bool g) { granted.set(g); });
    ASSERT_TRUE(asked.wait());
    EXPECT_TRUE(asked.ranOnMainThread());
    EXPECT_EQ(asked.value(), "microphone");
    EXPECT_EQ(granted.count(), 0); // nothing is decided until the user taps
    // While the prompt is up an input is made at once, and a second request waits for the
    // same answer instead of asking again.
    Ref<NSError> error;
    // The status is still undetermined here, and that does not block making an input; a denied
    // status does, as DeviceInputsNeedAuthorisation shows.
    EXPECT_TRUE(AVCaptureDeviceInput::deviceInputWithDevice(AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeAudio), &error));
    Outcome<bool> second;
    AVCaptureDevice::requestAccessForMediaType(AVMediaTypeAudio, [&](bool g) { second.set(g); });
    // One reply completes both requests, and the prompt's count stays at 1.
    answer(true);
    ASSERT_TRUE(granted.wait());
    ASSERT_TRUE(second.wait());
    EXPECT_EQ(asked.count(), 1);
    EXPECT_TRUE(granted.value());
    EXPECT_TRUE(second.value());
    EXPECT_FALSE(granted.ranOnMainThread());
    EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeAudio), AVAuthorizationStatusAuthorized);
}

TEST_F(AuthorizationTest, AScriptedAnswerDecidesWithoutAskingThePrompt)
{
    int asked = 0;
    // The prompt only counts and never replies, so if the request went to it the wait below could
    // not succeed. The scripted answer has to win.
    PrivacyStore::setPrompt([&](const std::string&, std::function<void(bool)>) { ++asked; });
    ASSERT_TRUE(PrivacyStore::setAnswer("camera", false));
    Outcome<bool> granted;
    AVCaptureDevice::requestAccessForMediaType(AVMediaTypeVideo, [&](bool g) { granted.set(g); });
    ASSERT_TRUE(granted.wait());
    EXPECT_FALSE(granted.value());
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo), AVAuthorizationStatusDenied);
}

TEST_F(AuthorizationTest, DeviceInputsNeedAuthorisation)
{
    // The device is found before any status is set: looking it up needs no authorisation, only
    // making an input from it does.
    auto camera = AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo);
    ASSERT_TRUE(camera);
    allow("camera", PrivacyStore::Status::denied);
    Ref<NSError> error;
    EXPECT_FALSE(AVCaptureDeviceInput::deviceInputWithDevice(camera, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), AVErrorApplicationIsNotAuthorizedToUseDevice);

    allow("camera");
    // Cleared so that the check after the successful call cannot see the error of the refused one.
    error = nullptr;
    EXPECT_TRUE(AVCaptureDeviceInput::deviceInputWithDevice(camera, &error));
    EXPECT_FALSE(error);
    // A null device gives no input even though the camera is authorised by now.
    EXPECT_FALSE(AVCaptureDeviceInput::deviceInputWithDevice(nullptr, &error));
}

} // namespace
