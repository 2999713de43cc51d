#pragma once
// The device's privacy settings: which services an app may use, and how the user answers when
// asked. One property list, "/var/mobile/Library/TCC/privacy.plist", a dictionary of
//   camera, microphone, photos, photosAddOnly  ->  "notDetermined" | "restricted" | "denied"
//                                                  | "authorized" | "limited"
//   answers  ->  { camera | microphone | photos : "grant" | "deny" }
// A missing file, key or unknown value reads as notDetermined. "photosAddOnly" falls back to
// "photos" when absent. "answers" stands for the user in front of the permission prompt: a
// request on an undetermined service takes the scripted answer at once. Without one, the
// system's prompt (an alert the app's host installs, setPrompt) asks the user; with no prompt
// installed (a daemon, a test) the request is declined. The decision is written back, as the
// device remembers it.
//
// The statuses have the device's numbers, shared by PHAuthorizationStatus and the capture
// authorisation. Any thread; a request's read-modify-write is serialised within the process.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace PrivacyStore {

inline constexpr const char* devicePath = "/var/mobile/Library/TCC/privacy.plist";

enum class Status : long { notDetermined = 0, restricted = 1, denied = 2, authorized = 3, limited = 4 };

// "camera", "microphone", "photos", "photosAddOnly".
Status status(std::string_view service);
// False when the store cannot be written (a full disk, say).
bool setStatus(std::string_view service, Status status);
// The scripted answer for a prompt about `service`: true grant, false deny, nothing when none.
std::optional<bool> answer(std::string_view service);
bool setAnswer(std::string_view service, bool grant);

// The status after asking the user when it was undetermined (see above). `prompt` names the
// answer to use ("photos" for both photo services).
Status requestAccess(std::string_view service, std::string_view prompt);

// The system's permission prompt, asked on the main thread with the service; it calls `answer`
// exactly once, from any thread, with the user's choice. Null removes it.
using Prompt = std::function<void(const std::string& service, std::function<void(bool granted)> answer)>;
void setPrompt(Prompt prompt);

// requestAccess without blocking for the user: a decided status or a scripted answer calls
// `decided` at once on this thread; otherwise the installed prompt is asked (on the main
// queue) and `decided` runs, on the thread that answered, once the user chose - requests for a
// service whose prompt is up wait for that same answer. With no prompt it is declined as
// requestAccess does.
void requestAccessAsync(std::string_view service, std::string_view prompt, std::function<void(Status)> decided);

// "authorized" <-> Status::authorized.
const char* statusName(Status status);
std::optional<Status> statusNamed(std::string_view name);

} // namespace PrivacyStore
