#include <AVFoundation/AVCaptureInput.h>

#include <AVFoundation/AVError.h>
#include <Foundation/PrivacyStore.h>

#include <atomic>
#include <memory>

Ref<AVCaptureDeviceInput> AVCaptureDeviceInput::deviceInputWithDevice(const Ref<AVCaptureDevice>& device, Ref<NSError>* error)
{
    if (!device) {
        setError(error, AVErrorMake(AVErrorDeviceNotConnected, "No capture device was given."));
        return nullptr;
    }
    const char* service = device->isCamera() ? "camera" : "microphone";
    // Undetermined: the device asks the user now. While the prompt is up (or once it is
    // refused) the input exists but records nothing; a scripted answer decides at once.
    auto answered = std::make_shared<std::atomic<long>>(-1);
    PrivacyStore::requestAccessAsync(service, service, [answered](PrivacyStore::Status decided) { answered->store(static_cast<long>(decided)); });
    if (answered->load() < 0)
        return make<AVCaptureDeviceInput>(device);
    const auto status = static_cast<PrivacyStore::Status>(answered->load());
    if (status != PrivacyStore::Status::authorized && status != PrivacyStore::Status::limited) {
        setError(error, AVErrorMake(AVErrorApplicationIsNotAuthorizedToUseDevice,
            std::string("This app is not authorized to use ") + device->localizedName() + "."));
        return nullptr;
    }
    return make<AVCaptureDeviceInput>(device);
}

std::string AVCaptureDeviceInput::mediaType() const
{
    if (!m_device)
        return {};
    return m_device->isCamera() ? AVMediaTypeVideo : AVMediaTypeAudio;
}
