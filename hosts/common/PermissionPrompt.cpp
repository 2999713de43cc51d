/*
 * Queues permission questions and shows them as alerts, one at a time. The handler set by
 * install() appends a question and calls showNext(), which builds the alert and hands it to
 * tryToShow() until the screen accepts it. A tap on either button frees the slot, passes on the
 * answer and calls showNext() again. The queue is one unlocked static, so this all belongs on the
 * main thread.
 */
#include "PermissionPrompt.h"

#include <Dispatch/DispatchQueue.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSProcessInfo.h>
#include <Foundation/PrivacyStore.h>
#include <UIKit/UIAlertController.h>
#include <UIKit/UIApplication.h>
#include <UIKit/UIWindow.h>

#include <deque>
#include <filesystem>
#include <functional>

namespace PermissionPrompt {

namespace {

// A question waiting to be shown, and the one on screen.
struct Question {
    std::string service;
    std::function<void(bool)> answer;
};

struct Queue {
    std::deque<Question> waiting;
    // True from the moment a question leaves the queue until it is answered, including the time
    // its alert is still being retried.
    bool showing = false;
};

Queue& queue()
{
    static Queue q;
    return q;
}

// How long to wait before trying again when the screen cannot take an alert (a presentation
// is on its way out).
constexpr double retrySeconds = 0.1;

// An empty name in the bundle counts as missing. The last resort is the file name of the first
// argument: "/opt/demo/Notes" gives "Notes".
std::string displayName()
{
    auto bundle = NSBundle::mainBundle();
    for (const char* key : { "CFBundleDisplayName", "CFBundleName" }) {
        if (const PlistValue* value = bundle ? bundle->objectForInfoDictionaryKey(key) : nullptr; value && value->asString() && !value->asString()->empty())
            return *value->asString();
    }
    auto arguments = NSProcessInfo::processInfo()->arguments();
    return arguments.empty() ? std::string() : std::filesystem::path(arguments[0]).filename().string();
}

// Services not named here fall to the photo library's key, just as title() falls to its wording.
std::string usageDescription(const std::string& service)
{
    const char* key = service == "camera"    ? "NSCameraUsageDescription"
        : service == "microphone"            ? "NSMicrophoneUsageDescription"
        : service == "photosAddOnly"         ? "NSPhotoLibraryAddUsageDescription"
                                             : "NSPhotoLibraryUsageDescription";
    auto bundle = NSBundle::mainBundle();
    const PlistValue* value = bundle ? bundle->objectForInfoDictionaryKey(key) : nullptr;
    return value && value->asString() ? *value->asString() : std::string();
}

void showNext();

// Presents `alert` over the top of the key window; false when the screen cannot take it now.
bool present(const Ref<UIAlertController>& alert)
{
    auto window = UIApplication::sharedApplication()->keyWindow();
    auto top = window ? window->topPresentedViewController() : nullptr;
    if (!top || top->isBeingDismissed())
        return false;
    top->presentViewController(alert, true);
    // Having a presenter is the proof that the alert was accepted; otherwise tryToShow() tries
    // again.
    return alert->presentingViewController() != nullptr;
}

void tryToShow(const Ref<UIAlertController>& alert)
{
    if (present(alert))
        return;
    // The lambda holds its own Ref, which keeps the alert alive between tries. There is no limit
    // on the tries.
    DispatchQueue::main()->asyncAfter(retrySeconds, [alert] { tryToShow(alert); });
}

void showNext()
{
    auto& q = queue();
    if (q.showing || q.waiting.empty())
        return;
    Question question = std::move(q.waiting.front());
    q.waiting.pop_front();
    q.showing = true;

    std::string message = usageDescription(question.service);
    auto alert = UIAlertController::alertControllerWithTitle(title(question.service, displayName()),
        message.empty() ? std::nullopt : std::optional(message), UIAlertControllerStyle::alert);
    // Both buttons' handlers are copies of one closure, so they share the answer through this
    // pointer.
    auto reply = std::make_shared<std::function<void(bool)>>(std::move(question.answer));
    auto answered = [reply](bool granted) {
        // Cleared before the answer runs, so an answer that asks for another service can show it
        // at once. The showNext() below then finds the slot taken and returns.
        queue().showing = false;
        if (*reply)
            (*reply)(granted);
        showNext();
    };
    alert->addAction(UIAlertAction::actionWithTitle(denyTitle, UIAlertActionStyle::defaultStyle, [answered](const auto&) { answered(false); }));
    auto allow = UIAlertAction::actionWithTitle(allowTitle, UIAlertActionStyle::defaultStyle, [answered](const auto&) { answered(true); });
    alert->addAction(allow);
    alert->setPreferredAction(allow);
    tryToShow(alert);
}

} // namespace

std::string title(const std::string& service, const std::string& appName)
{
    const std::string app = "\u201C" + appName + "\u201D";
    if (service == "camera")
        return app + " Would Like to Access the Camera";
    if (service == "microphone")
        return app + " Would Like to Access the Microphone";
    if (service == "photosAddOnly")
        return app + " Would Like to Add to your Photos";
    return app + " Would Like to Access Your Photos";
}

void install()
{
    PrivacyStore::setPrompt([](const std::string& service, std::function<void(bool granted)> answer) {
        queue().waiting.push_back({ service, std::move(answer) });
        showNext();
    });
}

// Stops new questions from arriving; those already queued are still shown and answered.
void uninstall()
{
    PrivacyStore::setPrompt(nullptr);
}

} // namespace PermissionPrompt
