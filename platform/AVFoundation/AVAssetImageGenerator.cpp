/*
 * Produces one still picture per call. The asset is checked first, then a new MovieReader is
 * opened on its file and asked for a single frame, which is shrunk if it exceeds the size limit.
 * Each failure sets the error and returns null at once, so actualTime is written only on success.
 */
#include <AVFoundation/AVAssetImageGenerator.h>

#include <AVFoundation/AVError.h>
#include <AVFoundation/media/MovieReader.h>
#include <AVFoundation/media/PictureConverter.h>

#include <algorithm>
#include <cmath>

namespace {

// An invalid time gives NaN and becomes 0, as does a negative one, so both ask for the exact
// frame. Positive infinity passes both tests and stays unlimited.
double toleranceSeconds(CMTime t)
{
    const double s = CMTimeGetSeconds(t);
    return std::isnan(s) || s < 0 ? 0 : s;
}

} // namespace

Ref<AVAssetImageGenerator> AVAssetImageGenerator::assetImageGeneratorWithAsset(const Ref<AVAsset>& asset)
{
    return make<AVAssetImageGenerator>(asset);
}

CGImageRef AVAssetImageGenerator::copyCGImageAtTime(CMTime requestedTime, CMTime* actualTime, Ref<NSError>* error)
{
    if (!m_asset) {
        setError(error, AVErrorMake(AVErrorOperationNotSupportedForAsset, "There is no asset."));
        return nullptr;
    }
    if (!m_asset->isPlayable()) {
        const auto why = m_asset->openError();
        setError(error, AVErrorMake(AVErrorFileFormatNotRecognized,
            why ? "The file is not a movie this device can open: " + why->message + "." : "The file is not a movie this device can open."));
        return nullptr;
    }
    if (m_asset->tracksWithMediaType(AVMediaTypeVideo).empty()) {
        setError(error, AVErrorMake(AVErrorOperationNotSupportedForAsset, "The movie has no video track."));
        return nullptr;
    }
    auto file = m_asset->openFile();
    // A failed open is carried over into the reader's result type, so the one check below handles
    // both errors.
    auto reader = file ? MovieReader::open(file.value()) : MediaResult<std::unique_ptr<MovieReader>>(file.error());
    if (!reader) {
        setError(error, AVErrorMake(AVErrorFileFormatNotRecognized, reader.error().description()));
        return nullptr;
    }
    double seconds = CMTimeGetSeconds(requestedTime);
    if (std::isnan(seconds))
        seconds = 0;
    // Times before the start, negative infinity included, ask for the frame at 0.
    seconds = std::max(0.0, seconds);
    const FrameTolerance tolerance { toleranceSeconds(m_toleranceBefore), toleranceSeconds(m_toleranceAfter) };
    auto frame = reader.value()->frameAt(seconds, tolerance,
        m_appliesTransform ? FrameOrientation::Shown : FrameOrientation::Stored);
    if (!frame) {
        setError(error, AVErrorMake(AVErrorNoImageAtTime, frame.error().description()));
        return nullptr;
    }
    CGImageRef image = frame->image;
    if (m_maximumSize.width > 0 && m_maximumSize.height > 0) {
        // The smaller ratio keeps the proportions, and the 1.0 prevents enlarging: 1920x1080
        // within 640x640 gives min(1, 0.333, 0.593), so 640x360.
        const double scale = std::min({ 1.0, m_maximumSize.width / double(image->width()), m_maximumSize.height / double(image->height()) });
        if (scale < 1) {
            media::PictureConverter converter;
            // A very thin picture could round to 0 on one side, hence the minimum of 1.
            const int w = std::max(1, static_cast<int>(std::lround(image->width() * scale)));
            const int h = std::max(1, static_cast<int>(std::lround(image->height() * scale)));
            // If scaling yields null, the full-size picture is returned instead of an error.
            if (CGImageRef scaled = converter.scaleImage(*image, w, h))
                image = scaled;
        }
    }
    // The time is counted in 1/600 s: a frame at 1.5 s becomes 900/600.
    if (actualTime)
        *actualTime = CMTimeMakeWithSeconds(frame->time, 600);
    return image;
}
