/*
 * Exports an asset to a new movie file in two stages. The request is checked on the caller's
 * thread and gathered into a Job; a queue made for that export then reads the asset, chooses how
 * frames are composed, runs a MovieExporter into a pending file and commits it. A started export
 * ends through finish, which stores the error, sets the status and has the handler run on a global
 * queue. m_lock guards the exporter, the error and the started flag, which the caller's thread and
 * the worker share.
 */
#include <AVFoundation/AVAssetExportSession.h>

#include <AVFoundation/AVError.h>
#include <AVFoundation/AVMediaFormat.h>
#include <AVFoundation/export/CompositionLayers.h>
#include <AVFoundation/media/MovieExporter.h>
#include <Dispatch/DispatchQueue.h>
#include <Foundation/Device.h>
#include <Foundation/Faults.h>
#include <Foundation/PendingFile.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Ties a preset name to the encoder's constant rate factor, where a lower number means better
// quality and a larger file.
struct PresetQuality {
    const char* name;
    int crf;
};

constexpr PresetQuality presets[] = {
    { AVAssetExportPresetHighestQuality, 18 },
    { AVAssetExportPresetMediumQuality, 23 },
    { AVAssetExportPresetLowQuality, 28 },
};

// Rounds down to an even number of pixels, but never below 2: 1081.7 becomes 1081 and then 1080.
int evenDown(double pixels)
{
    const int n = static_cast<int>(std::floor(pixels));
    return std::max(2, n - (n % 2));
}

double sign(double v)
{
    return v > 0.5 ? 1 : v < -0.5 ? -1 : 0;
}

// The quarter turn or flip a layer instruction's transform stands for; its scale and
// translation go, since the picture is stretched to the render size anyway.
MediaTransform orientationOf(const CGAffineTransform& t)
{
    // In each row the larger entry wins and the smaller becomes 0; on a tie a and d win. A quarter
    // turn at double size, (0, 2, -2, 0), becomes (0, 1, -1, 0), while a 45 degree turn, with
    // equal magnitudes throughout, becomes the identity.
    const double a = std::abs(t.a) >= std::abs(t.b) ? sign(t.a) : 0;
    const double b = std::abs(t.b) > std::abs(t.a) ? sign(t.b) : 0;
    const double c = std::abs(t.c) > std::abs(t.d) ? sign(t.c) : 0;
    const double d = std::abs(t.d) >= std::abs(t.c) ? sign(t.d) : 0;
    // Only a pure diagonal or a pure anti-diagonal is a flip or quarter turn. Anything else, such
    // as a matrix of zeros, would collapse the picture, so the identity is used.
    const bool valid = (a != 0 && d != 0 && b == 0 && c == 0) || (b != 0 && c != 0 && a == 0 && d == 0);
    if (!valid)
        return MediaTransform::identity();
    return MediaTransform { a, b, c, d, 0, 0 };
}

// What the caller's thread hands to the worker. It has to outlive the exporter's run, because the
// compositor below uses its layers through a plain pointer.
struct Job {
    std::string output; // device path
    std::optional<media::MovieFile> source;
    MovieExportSettings settings;
    std::unique_ptr<CompositionLayers> layers;
    std::shared_ptr<AVVideoCompositionLayerInstruction> fade; // set when the video fades
};

Ref<NSError> errorFor(const MediaError& error)
{
    switch (error.code) {
    case MediaErrorCode::NotAMovie:
    case MediaErrorCode::NoVideoTrack:
        return AVErrorMake(AVErrorFileFormatNotRecognized, error.description());
    case MediaErrorCode::WriteFailed:
    case MediaErrorCode::CannotOpen:
        // The media error carries no errno, so a full disk is recognised by the system's wording,
        // "No space left on device".
        if (error.message.find("No space") != std::string::npos)
            return AVErrorMake(AVErrorDiskFull, error.description(), make<NSError>(NSPOSIXErrorDomain, ENOSPC));
        return AVErrorMake(AVErrorExportFailed, error.description());
    default:
        return AVErrorMake(AVErrorExportFailed, error.description());
    }
}

// Whether anything (a link included) has the output's name already.
bool outputExists(const std::string& devicePath)
{
    std::string name;
    const int folder = Device::openParent(devicePath, name);
    if (folder < 0)
        return false;
    struct stat st;
    // Not following links makes a dangling link count as an existing file. When the parent folder
    // cannot be opened the answer is false, and the export goes on to PendingFile::create.
    const bool exists = ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    ::close(folder);
    return exists;
}

} // namespace

AVAssetExportSession::AVAssetExportSession(Ref<AVAsset> asset, std::string preset)
    : m_asset(std::move(asset))
    , m_preset(std::move(preset))
{
}

std::vector<std::string> AVAssetExportSession::allExportPresets()
{
    std::vector<std::string> names;
    for (const auto& p : presets)
        names.emplace_back(p.name);
    return names;
}

// Gives null for a missing asset or a preset name outside the table.
Ref<AVAssetExportSession> AVAssetExportSession::exportSessionWithAsset(const Ref<AVAsset>& asset, std::string_view presetName)
{
    if (!asset)
        return nullptr;
    for (const auto& p : presets)
        if (presetName == p.name)
            return make<AVAssetExportSession>(asset, std::string(presetName));
    return nullptr;
}

std::vector<std::string> AVAssetExportSession::supportedFileTypes() const
{
    return { AVFileTypeQuickTimeMovie, AVFileTypeMPEG4 };
}

Ref<NSError> AVAssetExportSession::error() const
{
    std::lock_guard guard(m_lock);
    return m_error;
}

float AVAssetExportSession::progress() const
{
    std::lock_guard guard(m_lock);
    // finish has released the exporter by then, so a completed export needs its own answer;
    // without it progress would fall back to 0.
    if (m_status.load() == AVAssetExportSessionStatus::completed)
        return 1;
    return m_exporter ? static_cast<float>(m_exporter->progress()) : 0.0f;
}

void AVAssetExportSession::cancelExport()
{
    // The flag is set before the lock is taken. If the worker has not stored its exporter yet,
    // there is nothing to cancel here, but the worker reads the flag after storing it and cancels
    // then.
    m_cancelRequested = true;
    std::lock_guard guard(m_lock);
    if (m_exporter)
        m_exporter->cancel();
}

void AVAssetExportSession::finish(AVAssetExportSessionStatus status, Ref<NSError> error, std::function<void()> handler)
{
    {
        std::lock_guard guard(m_lock);
        // The error is stored before the status changes, so whoever sees a failed status can
        // already read its reason.
        m_error = std::move(error);
        m_exporter.reset();
    }
    m_status = status;
    // The handler keeps the session alive until it has run.
    DispatchQueue::global()->async([self = ref(this), handler = std::move(handler)] {
        if (handler)
            handler();
    });
}

void AVAssetExportSession::exportAsynchronouslyWithCompletionHandler(std::function<void()> handler)
{
    {
        std::lock_guard guard(m_lock);
        // A repeated call returns here and its handler is not run.
        if (m_started)
            return; // an export session exports once
        m_started = true;
    }
    m_status = AVAssetExportSessionStatus::waiting;
    auto fail = [&](long code, std::string reason) { finish(AVAssetExportSessionStatus::failed, AVErrorMake(code, std::move(reason)), handler); };

    // Checks that need nothing but the request.
    const std::optional<std::string> output = m_outputURL && m_outputURL->isFileURL() ? Device::normalizePath(m_outputURL->path()) : std::nullopt;
    // The device's root folder is a valid path but can't be a movie file.
    if (!output || *output == "/")
        return fail(AVErrorUnknown, "The output URL is not a file on this device.");
    if (m_fileType != AVFileTypeQuickTimeMovie && m_fileType != AVFileTypeMPEG4)
        return fail(AVErrorUnknown, "The output file type is not supported.");

    // The layer tree is copied here, on the caller's thread, which owns it.
    Job job;
    job.output = *output;
    job.settings.container = m_fileType == AVFileTypeMPEG4 ? ContainerFormat::MPEG4 : ContainerFormat::QuickTime;
    // A preset that matches no entry leaves the encoder's default quality in place.
    for (const auto& p : presets)
        if (m_preset == p.name)
            job.settings.encoder.crf = p.crf;
    if (m_composition) {
        const CGSize size = m_composition->renderSize();
        const double frame = CMTimeGetSeconds(m_composition->frameDuration());
        // Written as negated comparisons so that a NaN size or duration is refused too. A 1921 by
        // 1081 composition at scale 0.5 passes and renders at 960 by 540.
        if (!(size.width * m_composition->renderScale() >= 2 && size.height * m_composition->renderScale() >= 2) || !(frame > 0))
            return fail(AVErrorInvalidVideoComposition, "The video composition has no render size or frame duration.");
        job.settings.renderWidth = evenDown(size.width * m_composition->renderScale());
        job.settings.renderHeight = evenDown(size.height * m_composition->renderScale());
        job.settings.frameDuration = frame;
        if (const auto& tool = m_composition->animationTool())
            job.layers = CompositionLayers::copy(*tool, job.settings.renderWidth, job.settings.renderHeight);
        // The first instruction with a usable leading layer instruction decides for the whole
        // export: its transform at time zero gives the orientation, and its opacity gives the
        // fade. Later instructions are not consulted for either.
        for (const auto& instruction : m_composition->instructions()) {
            if (instruction && !instruction->layerInstructions().empty() && instruction->layerInstructions().front()) {
                const auto& layer = instruction->layerInstructions().front();
                job.settings.sourceTransform = orientationOf(layer->transformAtTime(kCMTimeZero));
                job.fade = std::const_pointer_cast<AVVideoCompositionLayerInstruction>(
                    std::static_pointer_cast<const AVVideoCompositionLayerInstruction>(layer));
                break;
            }
        }
    }
    // An invalid range leaves the setting at its default, and a negative start is raised to 0.
    if (m_timeRange.isValid())
        job.settings.timeRange = MediaTimeRange { std::max(0.0, CMTimeGetSeconds(m_timeRange.start)), CMTimeGetSeconds(m_timeRange.duration) };

    auto self = std::static_pointer_cast<AVAssetExportSession>(shared_from_this());
    // A queue of its own: a long export does not hold a thread of the shared pool. A released
    // queue still runs what it was given.
    auto queue = DispatchQueue::make("com.apple.avfoundation.export");
    // The block owns a reference to the session, which keeps the asset and composition alive while
    // it works. The Job is shared because it holds a unique_ptr, which would otherwise make the
    // block impossible to copy.
    queue->async([self, handler, job = std::make_shared<Job>(std::move(job))]() mutable {
        auto fail = [&](long code, std::string reason, Ref<NSError> underlying = nullptr) {
            self->finish(AVAssetExportSessionStatus::failed, AVErrorMake(code, std::move(reason), std::move(underlying)), handler);
        };
        // A cancel that arrives before the work begins ends here, with no error and no file
        // created.
        if (self->m_cancelRequested)
            return self->finish(AVAssetExportSessionStatus::cancelled, nullptr, handler);
        if (outputExists(job->output))
            return fail(AVErrorFileAlreadyExists, "A file already exists at the output URL.");
        if (Faults::isOn(Fault::diskFull))
            return fail(AVErrorDiskFull, "There is not enough storage to export.", make<NSError>(NSPOSIXErrorDomain, ENOSPC));
        auto& asset = self->m_asset;
        // This may be the asset's first use, so the file is read on this queue and not on the
        // caller's thread. An audio-only movie opens without an error, hence the second message.
        if (asset->tracksWithMediaType(AVMediaTypeVideo).empty()) {
            const auto why = asset->openError();
            return fail(AVErrorFileFormatNotRecognized, why ? "The asset is not a movie this device can read: " + why->message + "."
                                                             : "The asset has no video track this device can read.");
        }
        auto source = asset->openFile();
        if (!source)
            return fail(AVErrorFileFormatNotRecognized, "The asset cannot be read: " + source.error().message + ".");
        job->source = source.value();
        const CMTime duration = asset->duration();
        const auto& composition = self->m_composition;
        // Checked here and not with the request, because knowing the duration means reading the
        // file.
        if (composition && !composition->instructionsCover(duration))
            return fail(AVErrorInvalidVideoComposition, "The video composition's instructions do not cover the whole asset.");
        if (!composition) {
            // Upright at the shown size, as the device's export keeps the picture as seen.
            const auto track = asset->tracksWithMediaType(AVMediaTypeVideo).front();
            job->settings.sourceTransform = orientationOf(track->preferredTransform());
        }

        const bool fades = job->fade && job->fade->fadesBefore(duration);
        if (job->layers) {
            // Without a fade, one still overlay can serve the whole movie if the layers can supply
            // it. Otherwise they are composed again for each frame, at the opacity of that frame's
            // time.
            CGImageRef overlay = fades ? nullptr : job->layers->stillOverlay();
            if (overlay) {
                job->settings.overlay = overlay;
            } else {
                auto layers = job->layers.get();
                auto fade = job->fade;
                job->settings.compositor = [layers, fade](const CGImageRef& frame, double time) {
                    const float opacity = fade ? fade->opacityAtTime(CMTimeMakeWithSeconds(time, 600)) : 1.0f;
                    return layers->compose(frame, opacity);
                };
            }
        } else if (fades) {
            auto fade = job->fade;
            job->settings.compositor = [fade](const CGImageRef& frame, double time) -> CGImageRef {
                const float opacity = fade->opacityAtTime(CMTimeMakeWithSeconds(time, 600));
                // At full opacity there is nothing to dim, so no new image is made.
                if (opacity >= 1)
                    return nullptr;
                // Each of the four bytes of a pixel is scaled, alpha included: 200 at opacity 0.5
                // becomes 100. Source lines are found through row(y), while the copy is packed at
                // width * 4 bytes per line. Opacity is below 1 here and negative values are raised
                // to 0, so the result stays within a byte.
                std::vector<std::uint8_t> pixels(frame->width() * frame->height() * 4);
                for (std::size_t y = 0; y < frame->height(); ++y) {
                    const std::uint8_t* row = frame->row(y);
                    for (std::size_t i = 0; i < frame->width() * 4; ++i)
                        pixels[y * frame->width() * 4 + i] = static_cast<std::uint8_t>(std::lround(row[i] * std::max(0.0f, opacity)));
                }
                return CGImage::create(frame->width(), frame->height(), std::move(pixels));
            };
        }

        // The movie is written under a temporary name beside the output and renamed into place
        // once whole: the output is absent or complete, whatever stops the export.
        Foundation::PendingFile pending;
        if (int err = Foundation::PendingFile::create(job->output, pending))
            return fail(err == ENOSPC ? AVErrorDiskFull : AVErrorExportFailed, "The output file cannot be created: " + std::string(std::strerror(err)) + ".",
                make<NSError>(NSPOSIXErrorDomain, err));
        // The exporter writes through a duplicate descriptor, leaving the pending file its own for
        // the commit or discard that follows. The close-on-exec flag keeps the duplicate out of
        // programs started meanwhile.
        const int written = ::fcntl(pending.descriptor(), F_DUPFD_CLOEXEC, 0);
        if (written < 0)
            return fail(AVErrorExportFailed, "The output file cannot be created.", make<NSError>(NSPOSIXErrorDomain, errno));
        job->settings.output = media::MovieFile::adopt(written, job->output);

        auto exporter = std::make_shared<MovieExporter>(*job->source, job->settings);
        {
            std::lock_guard guard(self->m_lock);
            self->m_exporter = exporter;
        }
        // The other half of cancelExport's order: a cancel that came before the exporter was
        // stored is passed on now, before run starts.
        if (self->m_cancelRequested)
            exporter->cancel();
        self->m_status = AVAssetExportSessionStatus::exporting;
        MediaStatus status = exporter->run();
        if (!status || exporter->isCancelled())
            pending.discard(); // before the handler hears of it
        // Cancelling takes precedence: an export that was cancelled is reported so, without an
        // error, even if run also failed or had already finished writing.
        if (exporter->isCancelled() || (!status && status.error().code == MediaErrorCode::Cancelled))
            return self->finish(AVAssetExportSessionStatus::cancelled, nullptr, handler);
        if (!status)
            return self->finish(AVAssetExportSessionStatus::failed, errorFor(status.error()), handler);
        // The name was free when the export began, but another file may have taken it since. That
        // shows up here as EEXIST and gets the same error code as the early check.
        if (int err = pending.commit(false)) {
            if (err == EEXIST)
                return fail(AVErrorFileAlreadyExists, "A file already exists at the output URL.");
            return fail(AVErrorExportFailed, "The exported movie cannot be put in place: " + std::string(std::strerror(err)) + ".",
                make<NSError>(NSPOSIXErrorDomain, err));
        }
        self->finish(AVAssetExportSessionStatus::completed, nullptr, handler);
    });
}
