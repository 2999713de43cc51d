#pragma once
// AVCaptureInput / AVCaptureDeviceInput: a device as a session's source. Creating a device
// input fails (null, with an error) for a missing device, and when the app may not use it: the
// camera or microphone authorisation is denied or restricted (AVErrorApplicationIsNotAuthorized-
// ToUseDevice), or still undetermined and the store's scripted answer refuses. Undetermined with
// no scripted answer, the system's prompt asks the user and the input is made at once; it
// records nothing unless the user allows it. Immutable; any thread.
#include <AVFoundation/AVCaptureDevice.h>

class AVCaptureInput : public NSObject {
public:
    OBJC_CLASS(AVCaptureInput, NSObject)
    AVCaptureInput() = default;
    // The media types of its ports ("vide" or "soun").
    virtual std::string mediaType() const { return {}; }
};

class AVCaptureDeviceInput : public AVCaptureInput {
public:
    OBJC_CLASS(AVCaptureDeviceInput, AVCaptureInput)

    static Ref<AVCaptureDeviceInput> deviceInputWithDevice(const Ref<AVCaptureDevice>& device, Ref<NSError>* error);
    // initWithDevice:error:
    static Ref<AVCaptureDeviceInput> initWithDevice(const Ref<AVCaptureDevice>& device, Ref<NSError>* error)
    {
        return deviceInputWithDevice(device, error);
    }

    const Ref<AVCaptureDevice>& device() const { return m_device; }
    std::string mediaType() const override;

    AVCaptureDeviceInput() = default;
    explicit AVCaptureDeviceInput(Ref<AVCaptureDevice> device)
        : m_device(std::move(device))
    {
    }

private:
    Ref<AVCaptureDevice> m_device;
};
