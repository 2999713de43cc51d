#pragma once
// AVAssetImageGenerator: still pictures of an asset's first video track.
//
// copyCGImageAtTime:actualTime:error: decodes the frame for the requested time within the
// tolerances (both infinite by default: the nearest earlier keyframe will do; both zero: the
// frame on screen at that time), turned by the track's preferred transform when
// appliesPreferredTrackTransform is true, and scaled down to fit maximumSize when that is set.
// A time past the end gives the last frame. actualTime receives the frame's own time. Errors
// (null image): the asset has no video track or cannot be read (AVErrorFileFormatNotRecognized,
// AVErrorOperationNotSupportedForAsset), or no frame could be decoded (AVErrorNoImageAtTime).
// Synchronous; any thread; one call at a time per generator.
#include <AVFoundation/AVAsset.h>
#include <CoreGraphics/CGImage.h>
#include <Foundation/NSError.h>

class AVAssetImageGenerator : public NSObject {
public:
    OBJC_CLASS(AVAssetImageGenerator, NSObject)

    static Ref<AVAssetImageGenerator> assetImageGeneratorWithAsset(const Ref<AVAsset>& asset);
    AVAssetImageGenerator() = default;
    explicit AVAssetImageGenerator(Ref<AVAsset> asset)
        : m_asset(std::move(asset))
    {
    }

    const Ref<AVAsset>& asset() const { return m_asset; }
    bool appliesPreferredTrackTransform() const { return m_appliesTransform; }
    void setAppliesPreferredTrackTransform(bool applies) { m_appliesTransform = applies; }
    CMTime requestedTimeToleranceBefore() const { return m_toleranceBefore; }
    void setRequestedTimeToleranceBefore(CMTime tolerance) { m_toleranceBefore = tolerance; }
    CMTime requestedTimeToleranceAfter() const { return m_toleranceAfter; }
    void setRequestedTimeToleranceAfter(CMTime tolerance) { m_toleranceAfter = tolerance; }
    // Zero: no limit.
    CGSize maximumSize() const { return m_maximumSize; }
    void setMaximumSize(CGSize size) { m_maximumSize = size; }

    CGImageRef copyCGImageAtTime(CMTime requestedTime, CMTime* actualTime, Ref<NSError>* error);

private:
    Ref<AVAsset> m_asset;
    bool m_appliesTransform = false;
    CMTime m_toleranceBefore = kCMTimePositiveInfinity;
    CMTime m_toleranceAfter = kCMTimePositiveInfinity;
    CGSize m_maximumSize {};
};
