#include <AVFoundation/AVCaptureInput.h>

#include <AVFoundation/AVError.h>
#include <Foundation/PrivacyStore.h>

Ref<AVCaptureDeviceInput> AVCaptureDeviceInput::deviceInputWithDevice(const Ref<AVCaptureDevice>& device, Ref<NSError>* error)
{
    if (!device) {
        setError(error, AVErrorMake(AVErrorDeviceNotConnected, "No capture device was given."));
        return nullptr;
    }
    const char* service = device->isCamera() ? "camera" : "microphone";
    const auto status = PrivacyStore::requestAccess(service, service);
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
