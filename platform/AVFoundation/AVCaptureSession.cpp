/*
 * Joins inputs, outputs and preview layers and feeds them from a frame clock while the session
 * runs. A change of inputs or a new output leads to rebuildConnections, which gives the outputs
 * their connections and tells the layers the video input. startRunning schedules frame 0; tick
 * then passes a frame to the layers and outputs and schedules the next one, until stopRunning
 * moves the generation on and cancels the timer. m_lock guards the lists, the preset and the run
 * data. It is not recursive, so the lists are copied under it and outputs and layers are notified
 * after its release.
 */
#include <AVFoundation/AVCaptureSession.h>

#include <AVFoundation/AVCaptureVideoPreviewLayer.h>
#include <Dispatch/Clock.h>
#include <Foundation/NSNotificationCenter.h>

#include <algorithm>
#include <cmath>

// Times before startTime give frame 0. With startTime 10 and 30 frames a second, now = 10.1 is
// frame 3, but the product can come out just below 3, and floor alone would then give 2.
long CaptureSessionState::frameIndexAt(double now) const
{
    // A hair of slack so that the frame due exactly now counts despite rounding.
    return std::max(0L, static_cast<long>(std::floor((now - startTime) * frameRate + 1e-6)));
}

AVCaptureSession::AVCaptureSession()
    : m_preset(AVCaptureSessionPresetHigh)
{
}

AVCaptureSession::~AVCaptureSession()
{
    // A tick still waiting holds the session weakly, so it cannot keep the session alive;
    // cancelling takes it off the main loop. An m_tick of 0 means nothing is scheduled.
    std::lock_guard guard(m_lock);
    if (m_tick)
        MainLoop::shared().cancel(m_tick);
}

// --- Presets ----------------------------------------------------------------------------------

Ref<AVCaptureDevice> AVCaptureSession::videoDeviceLocked() const
{
    // The caller must already hold m_lock; taking it here as well would deadlock.
    for (const auto& input : m_inputs) {
        auto deviceInput = cast<AVCaptureDeviceInput>(input);
        if (deviceInput && deviceInput->device() && deviceInput->device()->isCamera())
            return deviceInput->device();
    }
    return nullptr;
}

Ref<AVCaptureDevice> AVCaptureSession::presetCamera() const
{
    {
        std::lock_guard guard(m_lock);
        if (auto camera = videoDeviceLocked())
            return camera;
    }
    return AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo);
}

AVCaptureSessionPreset AVCaptureSession::sessionPreset() const
{
    std::lock_guard guard(m_lock);
    return m_preset;
}

bool AVCaptureSession::canSetSessionPreset(std::string_view preset) const
{
    if (!isCaptureSessionPreset(preset))
        return false;
    // A camera whose largest format is 1920 x 1080 makes 3840 x 2160 unavailable, while 640 x 480
    // is allowed because a larger format covers it.
    auto camera = presetCamera();
    // Without any camera the preset is only a wish; the device accepts it.
    return !camera || captureSizeForPreset(preset, camera->cameraProfile()).has_value();
}

void AVCaptureSession::setSessionPreset(std::string_view preset)
{
    // The check comes before the guard below because it takes m_lock itself through presetCamera.
    // state() works out the picture size from m_preset on each call, so a running session shows a
    // new preset from its next tick.
    if (!canSetSessionPreset(preset))
        return;
    std::lock_guard guard(m_lock);
    m_preset = std::string(preset);
}

// --- Inputs and outputs -----------------------------------------------------------------------

std::vector<Ref<AVCaptureInput>> AVCaptureSession::inputs() const
{
    std::lock_guard guard(m_lock);
    return m_inputs;
}

bool AVCaptureSession::canAddInput(const Ref<AVCaptureInput>& input) const
{
    auto deviceInput = cast<AVCaptureDeviceInput>(input);
    if (!deviceInput || !deviceInput->device())
        return false;
    std::lock_guard guard(m_lock);
    // Since a media type is taken by one input at a time, switching cameras means removing the old
    // input before adding the new one.
    for (const auto& existing : m_inputs)
        if (existing == input || existing->mediaType() == input->mediaType())
            return false;
    // The test uses the preset in force now: with 3840 x 2160 set, a camera that stops at 1920 x
    // 1080 is refused until the preset is lowered.
    if (deviceInput->device()->isCamera() && !captureSizeForPreset(m_preset, deviceInput->device()->cameraProfile()))
        return false;
    return true;
}

void AVCaptureSession::addInput(const Ref<AVCaptureInput>& input)
{
    if (!canAddInput(input))
        return;
    {
        std::lock_guard guard(m_lock);
        m_inputs.push_back(input);
    }
    rebuildConnections();
}

void AVCaptureSession::removeInput(const Ref<AVCaptureInput>& input)
{
    {
        std::lock_guard guard(m_lock);
        // Removing an input that is not in the list leaves it unchanged, and the rebuild then
        // keeps the connections there are.
        m_inputs.erase(std::remove(m_inputs.begin(), m_inputs.end(), input), m_inputs.end());
    }
    rebuildConnections();
}

std::vector<Ref<AVCaptureOutput>> AVCaptureSession::outputs() const
{
    std::lock_guard guard(m_lock);
    return m_outputs;
}

bool AVCaptureSession::canAddOutput(const Ref<AVCaptureOutput>& output) const
{
    if (!output || output->session())
        return false;
    std::lock_guard guard(m_lock);
    // Kinds are told apart by class, so a second still-image output is refused even if it is a
    // different object.
    for (const auto& existing : m_outputs)
        if (existing == output || existing->objcClass() == output->objcClass())
            return false;
    return true;
}

void AVCaptureSession::addOutput(const Ref<AVCaptureOutput>& output)
{
    if (!canAddOutput(output))
        return;
    auto self = ref(this);
    if (!self)
        return; // an unowned session cannot be named by its outputs
    {
        std::lock_guard guard(m_lock);
        m_outputs.push_back(output);
    }
    // The output must know its session before it gets connections; from here on canAddOutput
    // refuses it everywhere until it is detached.
    output->attach(self);
    rebuildConnections();
}

void AVCaptureSession::removeOutput(const Ref<AVCaptureOutput>& output)
{
    bool found = false;
    {
        std::lock_guard guard(m_lock);
        auto it = std::find(m_outputs.begin(), m_outputs.end(), output);
        if (it != m_outputs.end()) {
            m_outputs.erase(it);
            found = true;
        }
    }
    // Only an output found in this session is detached, so one that belongs to another session is
    // left alone. detach also calls sessionDidStop, which ends the output's work even though the
    // session may go on running. The other outputs' connections depend on the inputs alone, so no
    // rebuild is needed.
    if (found)
        output->detach();
}

void AVCaptureSession::beginConfiguration()
{
    ++m_configurationDepth;
}

void AVCaptureSession::commitConfiguration()
{
    int depth = m_configurationDepth.load();
    // Lowers the depth by one but not below zero, so a commit without a begin changes nothing.
    // When the exchange fails, depth is reloaded: of two commits racing at depth 1, one stores 0
    // and the other sees 0 and stops.
    while (depth > 0 && !m_configurationDepth.compare_exchange_weak(depth, depth - 1)) { }
}

void AVCaptureSession::rebuildConnections()
{
    // Working on copies lets the code below call outputs and layers, which have locks or callbacks
    // of their own, without holding m_lock.
    std::vector<Ref<AVCaptureInput>> inputs;
    std::vector<Ref<AVCaptureOutput>> outputs;
    std::vector<Ref<AVCaptureVideoPreviewLayer>> layers;
    {
        std::lock_guard guard(m_lock);
        inputs = m_inputs;
        outputs = m_outputs;
        for (const auto& weak : m_previewLayers)
            if (auto layer = weak.lock())
                layers.push_back(layer);
    }
    // Each output's list is built anew in the order of its accepted types and replaces the old
    // one, so a connection whose input has gone simply drops out. An output that takes video and
    // audio, in a session with only a camera, ends up with one video connection.
    for (const auto& output : outputs) {
        const auto existing = output->connections();
        std::vector<Ref<AVCaptureConnection>> connections;
        for (const auto& type : output->acceptedMediaTypes()) {
            for (const auto& input : inputs) {
                if (input->mediaType() != type)
                    continue;
                // A connection to an input that is still there is kept, with its settings.
                auto kept = std::find_if(existing.begin(), existing.end(),
                    [&](const auto& c) { return c->input() == input && c->mediaType() == type; });
                connections.push_back(kept != existing.end()
                        ? *kept
                        : make<AVCaptureConnection>(type, input, type == AVMediaTypeVideo && output->supportsStabilization()));
            }
        }
        output->setConnections(std::move(connections));
    }
    // Stays null when there is no video input, which is how the layers learn that the camera has
    // been removed.
    Ref<AVCaptureInput> video;
    for (const auto& input : inputs)
        if (input->mediaType() == AVMediaTypeVideo)
            video = input;
    for (const auto& layer : layers)
        layer->sessionInputsChanged(video);
}

// --- Preview layers ---------------------------------------------------------------------------

void AVCaptureSession::attachPreviewLayer(const Ref<AVCaptureVideoPreviewLayer>& layer)
{
    Ref<AVCaptureInput> video;
    {
        std::lock_guard guard(m_lock);
        // Clears out dead layers and any earlier entry for this one, so attaching a layer twice
        // still gives it one picture per tick.
        m_previewLayers.erase(std::remove_if(m_previewLayers.begin(), m_previewLayers.end(),
                                  [&](const auto& weak) { return weak.expired() || weak.lock() == layer; }),
            m_previewLayers.end());
        m_previewLayers.push_back(layer);
        for (const auto& input : m_inputs)
            if (input->mediaType() == AVMediaTypeVideo)
                video = input;
    }
    layer->sessionInputsChanged(video);
}

void AVCaptureSession::detachPreviewLayer(const AVCaptureVideoPreviewLayer* layer)
{
    std::lock_guard guard(m_lock);
    m_previewLayers.erase(std::remove_if(m_previewLayers.begin(), m_previewLayers.end(),
                              [&](const auto& weak) {
                                  // A layer whose last owner has gone can no longer be locked, so
                                  // its entry goes as expired and the raw pointer need not match.
                                  auto strong = weak.lock();
                                  return !strong || strong.get() == layer;
                              }),
        m_previewLayers.end());
}

// --- Running ----------------------------------------------------------------------------------

CaptureSessionState AVCaptureSession::state() const
{
    // Takes m_lock itself, so callers must not hold it. Everything is read under one lock, which
    // makes the run data, devices and size belong to the same moment.
    CaptureSessionState s;
    std::lock_guard guard(m_lock);
    s.running = m_running.load();
    s.startTime = m_startTime;
    s.frameRate = frameRate;
    s.camera = videoDeviceLocked();
    for (const auto& input : m_inputs) {
        auto deviceInput = cast<AVCaptureDeviceInput>(input);
        if (deviceInput && deviceInput->device() && !deviceInput->device()->isCamera())
            s.microphone = deviceInput->device();
    }
    if (s.camera) {
        // If the camera cannot give the preset, the size for High is used. If that fails too,
        // width and height stay 0, which the still-image output treats as no picture.
        auto size = captureSizeForPreset(m_preset, s.camera->cameraProfile());
        if (!size)
            size = captureSizeForPreset(AVCaptureSessionPresetHigh, s.camera->cameraProfile());
        if (size) {
            s.width = size->width;
            s.height = size->height;
        }
    }
    return s;
}

void AVCaptureSession::startRunning()
{
    // m_runLock is always taken before m_lock, and is held until the notification has been posted.
    std::lock_guard run(m_runLock);
    auto self = ref(this);
    if (!self || m_running.load())
        return;
    {
        std::lock_guard guard(m_lock);
        // Start time, generation and running flag change together under the lock, so a tick cannot
        // pair the new run with the old start time.
        m_startTime = Clock::now();
        ++m_runGeneration;
        m_running = true;
    }
    scheduleTick(0);
    NSNotificationCenter::defaultCenter()->postNotificationName(AVCaptureSessionDidStartRunningNotification, self.get());
}

void AVCaptureSession::stopRunning()
{
    std::lock_guard run(m_runLock);
    auto self = ref(this);
    if (!self || !m_running.load())
        return;
    std::vector<Ref<AVCaptureOutput>> outputs;
    {
        std::lock_guard guard(m_lock);
        // Cancelling alone does not cover a tick that has already begun on the main thread. The
        // cleared flag keeps it from scheduling another, and the new generation turns away a
        // callback that has not yet passed its check.
        m_running = false;
        ++m_runGeneration;
        if (m_tick)
            MainLoop::shared().cancel(m_tick);
        m_tick = 0;
        outputs = m_outputs;
    }
    // Outputs end their work before the notification goes out, and outside m_lock so that they may
    // ask the session for its state.
    for (const auto& output : outputs)
        output->sessionDidStop();
    NSNotificationCenter::defaultCenter()->postNotificationName(AVCaptureSessionDidStopRunningNotification, self.get());
}

void AVCaptureSession::scheduleTick(long index)
{
    std::lock_guard guard(m_lock);
    if (!m_running.load())
        return;
    // Counted from the start of the run rather than from the last tick, so delays do not add up:
    // frame 45 is due 1.5 s after the start however late frame 44 was.
    const double due = m_startTime + static_cast<double>(index) / frameRate;
    const std::uint64_t generation = m_runGeneration;
    // A weak reference keeps a waiting tick from prolonging the session's life.
    Weak<AVCaptureSession> weak = std::static_pointer_cast<AVCaptureSession>(shared_from_this());
    m_tick = MainLoop::shared().schedule(due, [weak, index, generation] {
        auto self = weak.lock();
        if (!self)
            return;
        {
            // Refuses a tick left over from an earlier run, even if the session has since been
            // started again. The lock is dropped before tick, which takes it several times.
            std::lock_guard guard(self->m_lock);
            if (self->m_runGeneration != generation)
                return;
        }
        self->tick(index);
    });
}

// Handles one due frame on the main thread. If the tick for frame 10 runs 0.5 s after the start,
// frameIndexAt gives 15, so frame 15 is delivered, 10 to 14 are skipped and 16 is scheduled.
// Taking the larger index also keeps a slightly early timer from delivering the previous frame
// again.
void AVCaptureSession::tick(long index)
{
    const CaptureSessionState s = state();
    if (!s.running)
        return;
    // On the real clock a late tick stands for every frame it missed.
    const long due = std::max(index, s.frameIndexAt(Clock::now()));
    const double seconds = s.frameTime(due);
    std::vector<Ref<AVCaptureOutput>> outputs;
    // Strong references keep the layers alive until their frameTick calls are done.
    std::vector<Ref<AVCaptureVideoPreviewLayer>> layers;
    {
        std::lock_guard guard(m_lock);
        outputs = m_outputs;
        for (const auto& weak : m_previewLayers)
            if (auto layer = weak.lock())
                layers.push_back(layer);
    }
    for (const auto& layer : layers)
        layer->frameTick(s, seconds);
    for (const auto& output : outputs)
        output->frameTick(due, seconds);
    // Schedules nothing if a layer or output stopped the session during this tick, because
    // scheduleTick checks the running flag.
    scheduleTick(due + 1);
}
