/*
 * Finds the camera and microphone objects, reads and requests permission to use them, and holds
 * the adjustable settings of each one. Lookups walk the list from CaptureDevices::current() and
 * return the first match, so the order of that list settles ties. Setters call requireLock first,
 * then test the value against the capabilities in m_camera, and write under m_lock only once it
 * passes; a rejected value leaves the state as it was. The capabilities are filled in by the
 * constructors and not changed here afterwards, so they are read without m_lock.
 */
#include <AVFoundation/AVCaptureDevice.h>

#include <AVFoundation/AVError.h>
#include <AVFoundation/capture/CaptureDevices.h>
#include <Dispatch/DispatchQueue.h>
#include <Dispatch/MainLoop.h>
#include <Foundation/DeviceLog.h>
#include <Foundation/Faults.h>
#include <Foundation/PrivacyStore.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

// An unknown media type gives nullopt, and callers then answer without asking the privacy store:
// the status is notDetermined and a request is answered with false.
std::optional<std::string> serviceFor(std::string_view mediaType)
{
    if (mediaType == AVMediaTypeVideo)
        return std::string("camera");
    if (mediaType == AVMediaTypeAudio)
        return std::string("microphone");
    return std::nullopt;
}

template<class Mode>
bool contains(const std::vector<Mode>& modes, Mode mode)
{
    return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

bool inUnitSquare(CGPoint p)
{
    // The edges count as inside, so (1, 0) passes and (1.01, 0.5) does not. A NaN coordinate fails
    // every comparison and is rejected too.
    return p.x >= 0 && p.x <= 1 && p.y >= 0 && p.y <= 1;
}

} // namespace

AVCaptureDevice::AVCaptureDevice() = default;

AVCaptureDevice::AVCaptureDevice(std::string uniqueID, std::string name, CaptureCameraProfile camera)
    : m_uniqueID(std::move(uniqueID))
    , m_name(std::move(name))
    , m_deviceType(AVCaptureDeviceTypeBuiltInWideAngleCamera)
    , m_camera(std::move(camera))
{
    // Keeps the profile's order, which activeFormat() depends on. The loop reads m_camera because
    // the parameter has already been moved from.
    for (const auto& format : m_camera.formats)
        m_formats.push_back(make<AVCaptureDeviceFormat>(format));
    // The default from the member initialiser stays if the camera lists it; otherwise the first
    // listed mode replaces it, so the getter reports a mode the setter would accept. With an empty
    // list the default remains, since front() on an empty vector is undefined. Exposure and white
    // balance follow the same rule.
    if (!contains(m_camera.focusModes, m_focusMode) && !m_camera.focusModes.empty())
        m_focusMode = m_camera.focusModes.front();
    if (!contains(m_camera.exposureModes, m_exposureMode) && !m_camera.exposureModes.empty())
        m_exposureMode = m_camera.exposureModes.front();
    if (!contains(m_camera.whiteBalanceModes, m_whiteBalanceMode) && !m_camera.whiteBalanceModes.empty())
        m_whiteBalanceMode = m_camera.whiteBalanceModes.front();
}

// Leaves m_camera at its defaults and m_formats empty. The mode checks therefore test
// m_isMicrophone as well as the camera profile.
AVCaptureDevice::AVCaptureDevice(double microphoneFrequency)
    : m_uniqueID("com.apple.avfoundation.avcapturedevice.built-in_audio:0")
    , m_name("iPhone Microphone")
    , m_deviceType(AVCaptureDeviceTypeBuiltInMicrophone)
    , m_isMicrophone(true)
    , m_microphoneFrequency(microphoneFrequency)
{
}

// --- Discovery --------------------------------------------------------------------------------

std::vector<Ref<AVCaptureDevice>> AVCaptureDevice::devices()
{
    return CaptureDevices::current();
}

Ref<AVCaptureDevice> AVCaptureDevice::defaultDeviceWithMediaType(std::string_view mediaType)
{
    const auto all = devices();
    if (mediaType == AVMediaTypeVideo) {
        // Two passes are needed: a back camera must win even when another camera comes earlier in
        // the list, and only without one does the first camera of any position do.
        for (const auto& device : all)
            if (device->isCamera() && device->position() == AVCaptureDevicePosition::back)
                return device;
        for (const auto& device : all)
            if (device->isCamera())
                return device;
        return nullptr;
    }
    if (mediaType == AVMediaTypeAudio) {
        for (const auto& device : all)
            if (!device->isCamera())
                return device;
    }
    return nullptr;
}

Ref<AVCaptureDevice> AVCaptureDevice::defaultDeviceWithDeviceType(std::string_view deviceType, std::string_view mediaType,
    AVCaptureDevicePosition position)
{
    for (const auto& device : devices()) {
        if (device->deviceType() != deviceType || !device->hasMediaType(mediaType))
            continue;
        // Position is compared for cameras only, so a microphone matches whatever position is
        // asked for. For a camera, unspecified accepts any position.
        if (device->isCamera() && position != AVCaptureDevicePosition::unspecified && device->position() != position)
            continue;
        return device;
    }
    return nullptr;
}

Ref<AVCaptureDevice> AVCaptureDevice::deviceWithUniqueID(std::string_view uniqueID)
{
    for (const auto& device : devices())
        if (device->uniqueID() == uniqueID)
            return device;
    return nullptr;
}

bool AVCaptureDevice::hasMediaType(std::string_view mediaType) const
{
    return m_isMicrophone ? mediaType == AVMediaTypeAudio : mediaType == AVMediaTypeVideo;
}

// --- Authorisation ----------------------------------------------------------------------------

AVAuthorizationStatus AVCaptureDevice::authorizationStatusForMediaType(std::string_view mediaType)
{
    auto service = serviceFor(mediaType);
    if (!service)
        return AVAuthorizationStatus::notDetermined;
    switch (PrivacyStore::status(*service)) {
    case PrivacyStore::Status::restricted:
        return AVAuthorizationStatus::restricted;
    case PrivacyStore::Status::denied:
        return AVAuthorizationStatus::denied;
    // AVAuthorizationStatus gets no separate value for limited access here; it counts as
    // authorized, as it does in requestAccessForMediaType.
    case PrivacyStore::Status::authorized:
    case PrivacyStore::Status::limited:
        return AVAuthorizationStatus::authorized;
    case PrivacyStore::Status::notDetermined:
        break;
    }
    return AVAuthorizationStatus::notDetermined;
}

void AVCaptureDevice::requestAccessForMediaType(std::string_view mediaType, std::function<void(bool granted)> handler)
{
    // Every outcome goes through this wrapper, which queues the handler instead of calling it, so
    // the caller's own stack is never re-entered. An empty handler is skipped, because calling an
    // empty std::function throws.
    auto answer = [handler = std::move(handler)](bool granted) {
        if (handler)
            DispatchQueue::global()->async([handler, granted] { handler(granted); });
    };
    auto service = serviceFor(mediaType);
    if (!service) {
        answer(false);
        return;
    }
    // The store is asked from the global queue, so the caller does not wait for that call. The
    // service name and the wrapper are captured by value because this function may have returned
    // before the block runs.
    DispatchQueue::global()->async([service = *service, answer] {
        PrivacyStore::requestAccessAsync(service, service, [answer](PrivacyStore::Status decided) {
            answer(decided == PrivacyStore::Status::authorized || decided == PrivacyStore::Status::limited);
        });
    });
}

// --- Configuration lock -----------------------------------------------------------------------

bool AVCaptureDevice::lockForConfiguration(Ref<NSError>* error)
{
    // A failed attempt leaves the count alone, so it must not be paired with an unlock.
    if (Faults::isOn(Fault::lock)) {
        setError(error, AVErrorMake(AVErrorDeviceLockedForConfigurationByAnotherProcess,
            "The device could not be locked for configuration."));
        return false;
    }
    // Locks nest by counting: after two successful calls, setters keep working until the second
    // unlock.
    ++m_configurationLocks;
    return true;
}

void AVCaptureDevice::unlockForConfiguration()
{
    int held = m_configurationLocks.load();
    // Lowers the count but never below zero. On failure compare_exchange_weak reloads held, so the
    // test runs again on the fresh value: with a count of 1 and two threads unlocking, one swaps 1
    // for 0 and the other then sees 0 and stops. A plain decrement could reach -1, and the next
    // successful lock would only bring it back to 0, making setters abort.
    while (held > 0 && !m_configurationLocks.compare_exchange_weak(held, held - 1)) { }
}

void AVCaptureDevice::requireLock(const char* setter) const
{
    // Checks only that some lock is held; the count does not record which thread or caller took
    // it.
    if (m_configurationLocks.load() > 0)
        return;
    // The device raises NSGenericException here; carrying on would hide the caller's bug.
    std::fprintf(stderr, "*** -[AVCaptureDevice %s] May not be called without first successfully calling lockForConfiguration:\n", setter);
    std::abort();
}

void AVCaptureDevice::refuse(const std::string& what) const
{
    DeviceLog::record("capture-device", "refused " + what + " on " + m_name);
}

// --- Focus, exposure, white balance, low light -------------------------------------------------

bool AVCaptureDevice::isFocusModeSupported(AVCaptureFocusMode mode) const
{
    return !m_isMicrophone && contains(m_camera.focusModes, mode);
}

AVCaptureFocusMode AVCaptureDevice::focusMode() const
{
    std::lock_guard guard(m_lock);
    return m_focusMode;
}

void AVCaptureDevice::setFocusMode(AVCaptureFocusMode mode)
{
    requireLock("setFocusMode:");
    // Support is checked before m_lock is taken, so refuse() writes its log entry without holding
    // the mutex.
    if (!isFocusModeSupported(mode))
        return refuse("focusMode " + std::to_string(static_cast<long>(mode)));
    // std::mutex is not recursive, so code in this scope must not call the getters, which take the
    // same lock.
    std::lock_guard guard(m_lock);
    m_focusMode = mode;
}

CGPoint AVCaptureDevice::focusPointOfInterest() const
{
    std::lock_guard guard(m_lock);
    return m_focusPoint;
}

void AVCaptureDevice::setFocusPointOfInterest(CGPoint point)
{
    requireLock("setFocusPointOfInterest:");
    // A bad point is dropped whole, not clamped: (1.2, 0.5) leaves the previous point in place.
    if (!isFocusPointOfInterestSupported() || !inUnitSquare(point))
        return refuse("focusPointOfInterest");
    std::lock_guard guard(m_lock);
    m_focusPoint = point;
}

bool AVCaptureDevice::isSmoothAutoFocusEnabled() const
{
    std::lock_guard guard(m_lock);
    return m_smoothAutoFocus;
}

void AVCaptureDevice::setSmoothAutoFocusEnabled(bool enabled)
{
    requireLock("setSmoothAutoFocusEnabled:");
    // Only switching on needs support. Switching off is accepted on every device, so callers can
    // clear the setting without asking first.
    if (enabled && !isSmoothAutoFocusSupported())
        return refuse("smoothAutoFocus");
    std::lock_guard guard(m_lock);
    m_smoothAutoFocus = enabled;
}

bool AVCaptureDevice::isExposureModeSupported(AVCaptureExposureMode mode) const
{
    return !m_isMicrophone && contains(m_camera.exposureModes, mode);
}

AVCaptureExposureMode AVCaptureDevice::exposureMode() const
{
    std::lock_guard guard(m_lock);
    return m_exposureMode;
}

void AVCaptureDevice::setExposureMode(AVCaptureExposureMode mode)
{
    requireLock("setExposureMode:");
    if (!isExposureModeSupported(mode))
        return refuse("exposureMode " + std::to_string(static_cast<long>(mode)));
    std::lock_guard guard(m_lock);
    m_exposureMode = mode;
}

CGPoint AVCaptureDevice::exposurePointOfInterest() const
{
    std::lock_guard guard(m_lock);
    return m_exposurePoint;
}

void AVCaptureDevice::setExposurePointOfInterest(CGPoint point)
{
    requireLock("setExposurePointOfInterest:");
    if (!isExposurePointOfInterestSupported() || !inUnitSquare(point))
        return refuse("exposurePointOfInterest");
    std::lock_guard guard(m_lock);
    m_exposurePoint = point;
}

bool AVCaptureDevice::isWhiteBalanceModeSupported(AVCaptureWhiteBalanceMode mode) const
{
    return !m_isMicrophone && contains(m_camera.whiteBalanceModes, mode);
}

AVCaptureWhiteBalanceMode AVCaptureDevice::whiteBalanceMode() const
{
    std::lock_guard guard(m_lock);
    return m_whiteBalanceMode;
}

void AVCaptureDevice::setWhiteBalanceMode(AVCaptureWhiteBalanceMode mode)
{
    requireLock("setWhiteBalanceMode:");
    if (!isWhiteBalanceModeSupported(mode))
        return refuse("whiteBalanceMode " + std::to_string(static_cast<long>(mode)));
    std::lock_guard guard(m_lock);
    m_whiteBalanceMode = mode;
}

bool AVCaptureDevice::automaticallyEnablesLowLightBoostWhenAvailable() const
{
    std::lock_guard guard(m_lock);
    return m_autoLowLightBoost;
}

void AVCaptureDevice::setAutomaticallyEnablesLowLightBoostWhenAvailable(bool enabled)
{
    requireLock("setAutomaticallyEnablesLowLightBoostWhenAvailable:");
    // As with smooth autofocus, false is accepted even where boost is unsupported.
    if (enabled && !isLowLightBoostSupported())
        return refuse("lowLightBoost");
    std::lock_guard guard(m_lock);
    m_autoLowLightBoost = enabled;
}

// --- Flash and torch --------------------------------------------------------------------------

bool AVCaptureDevice::isFlashModeSupported(AVCaptureFlashMode mode) const
{
    // Every camera supports off, even one without a flash; the other modes need the hardware. The
    // microphone supports none, not even off.
    return mode == AVCaptureFlashMode::off ? !m_isMicrophone : m_camera.hasFlash && !m_isMicrophone;
}

AVCaptureFlashMode AVCaptureDevice::flashMode() const
{
    std::lock_guard guard(m_lock);
    return m_flashMode;
}

void AVCaptureDevice::setFlashMode(AVCaptureFlashMode mode)
{
    requireLock("setFlashMode:");
    if (!isFlashModeSupported(mode))
        return refuse("flashMode " + std::to_string(static_cast<long>(mode)));
    std::lock_guard guard(m_lock);
    m_flashMode = mode;
}

bool AVCaptureDevice::isFlashActive() const
{
    std::lock_guard guard(m_lock);
    return m_camera.hasFlash && m_flashMode == AVCaptureFlashMode::on;
}

bool AVCaptureDevice::isTorchModeSupported(AVCaptureTorchMode mode) const
{
    return mode == AVCaptureTorchMode::off ? !m_isMicrophone : m_camera.hasTorch && !m_isMicrophone;
}

AVCaptureTorchMode AVCaptureDevice::torchMode() const
{
    std::lock_guard guard(m_lock);
    return m_torchMode;
}

void AVCaptureDevice::setTorchMode(AVCaptureTorchMode mode)
{
    requireLock("setTorchMode:");
    if (!isTorchModeSupported(mode))
        return refuse("torchMode " + std::to_string(static_cast<long>(mode)));
    {
        // Mode and level change in one critical section, so two concurrent setters cannot leave
        // the mode of one beside the level of the other. Plain on means full level, 1.0; any other
        // mode stores 0.
        std::lock_guard guard(m_lock);
        m_torchMode = mode;
        m_torchLevel = mode == AVCaptureTorchMode::on ? 1.0f : 0.0f;
    }
    DeviceLog::record("torch", mode == AVCaptureTorchMode::on ? "on 1.00" : "off");
}

float AVCaptureDevice::torchLevel() const
{
    std::lock_guard guard(m_lock);
    return m_torchLevel;
}

bool AVCaptureDevice::isTorchActive() const
{
    std::lock_guard guard(m_lock);
    return m_torchMode == AVCaptureTorchMode::on;
}

bool AVCaptureDevice::setTorchModeOnWithLevel(float level, Ref<NSError>* error)
{
    requireLock("setTorchModeOnWithLevel:error:");
    // The hardware, the range and the fault are checked in turn before anything is written, so a
    // failure leaves the torch as it was. Unlike the other setters, this one reports through the
    // error and its return value, not through refuse().
    if (!m_camera.hasTorch || m_isMicrophone) {
        setError(error, AVErrorMake(AVErrorOperationNotAllowed, "This device has no torch."));
        return false;
    }
    // Written as a negated range so that NaN fails as well. Zero is rejected too: the torch is
    // turned off through setTorchMode.
    if (!(level > 0 && level <= 1)) {
        setError(error, AVErrorMake(AVErrorOperationNotAllowed, "The torch level must lie in (0, 1]."));
        return false;
    }
    if (Faults::isOn(Fault::torch)) {
        setError(error, AVErrorMake(AVErrorOperationNotAllowed, "The torch is not available right now."));
        return false;
    }
    {
        std::lock_guard guard(m_lock);
        m_torchMode = AVCaptureTorchMode::on;
        m_torchLevel = level;
    }
    char detail[32];
    // Two decimals match the "on 1.00" that setTorchMode logs; a level of 0.5 gives "on 0.50".
    std::snprintf(detail, sizeof detail, "on %.2f", level);
    DeviceLog::record("torch", detail);
    return true;
}

// --- Formats and zoom -------------------------------------------------------------------------

Ref<AVCaptureDeviceFormat> AVCaptureDevice::activeFormat() const
{
    // Gives a new default format when there are none, as for the microphone, so the result can be
    // used without a null check, as setVideoZoomFactor does.
    if (m_formats.empty())
        return make<AVCaptureDeviceFormat>();
    // Takes the last entry without comparing sizes, so the profile must list its largest format
    // last.
    return m_formats.back();
}

double AVCaptureDevice::videoZoomFactor() const
{
    std::lock_guard guard(m_lock);
    return m_zoom;
}

void AVCaptureDevice::setVideoZoomFactor(double factor)
{
    requireLock("setVideoZoomFactor:");
    const double max = activeFormat()->videoMaxZoomFactor();
    // The upper bound never falls below 1, so a factor of 1 stays valid even if the format reports
    // a smaller maximum. With a maximum of 4, 4 is accepted and 4.1 refused; NaN is refused as
    // well.
    if (!(factor >= 1 && factor <= std::max(1.0, max)))
        return refuse("videoZoomFactor " + std::to_string(factor));
    std::lock_guard guard(m_lock);
    m_zoom = factor;
}
