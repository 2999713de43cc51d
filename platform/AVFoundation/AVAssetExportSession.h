#pragma once
// AVAssetExportSession: re-encodes an asset into a new movie file (H.264 video, the source audio
// copied unchanged), optionally through a video composition.
//
// exportAsynchronouslyWithCompletionHandler: checks the request, then exports on a thread of its
// own; the handler runs once, on a thread of the global queue, after status has become completed
// (3), failed (4) or cancelled (5). status is unknown (0) before, waiting (1) and exporting (2)
// while it runs; progress goes 0 ... 1. The request fails (status failed, error set) when:
//  - outputURL is missing or not a file of this device, or outputFileType is neither
//    AVFileTypeQuickTimeMovie nor AVFileTypeMPEG4 (AVErrorUnknown, "Cannot Save");
//  - a file already exists at outputURL (AVErrorFileAlreadyExists, -11823 "Cannot Save");
//  - the asset has no video track or cannot be read (AVErrorFileFormatNotRecognized);
//  - the video composition has no instructions, instructions that do not cover the whole asset
//    from 0 without gaps, no positive render size or no valid frame duration
//    (AVErrorInvalidVideoComposition, -11841 "Operation Stopped");
//  - the disk is full (fault "disk-full", AVErrorDiskFull) or the file cannot be written.
// The movie is written as ".NAME.XXXXXX" beside outputURL (opened confined beneath the device
// root, locked while written) and renamed to outputURL only when whole, never over a file that
// appeared meanwhile: outputURL is absent or complete whatever ends the export, a kill
// included. A failed or cancelled export removes its temporary file; a killed one's is swept by
// the next export to the same URL.
//
// With a video composition each output frame (one per frameDuration) is drawn as
// AVVideoComposition.h describes, at renderSize (odd sizes rounded down to even, as H.264 needs).
// Without one, the video is re-encoded upright (turned by its preferred transform) at its shown
// size. The preset chooses the encoder's quality.
//
// Start and configure on one thread; cancelExport, status and progress from any thread.
#include <AVFoundation/AVAsset.h>
#include <AVFoundation/AVVideoComposition.h>
#include <Foundation/NSError.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

inline constexpr const char* AVAssetExportPresetHighestQuality = "AVAssetExportPresetHighestQuality";
inline constexpr const char* AVAssetExportPresetMediumQuality = "AVAssetExportPresetMediumQuality";
inline constexpr const char* AVAssetExportPresetLowQuality = "AVAssetExportPresetLowQuality";

enum class AVAssetExportSessionStatus : long { unknown = 0, waiting = 1, exporting = 2, completed = 3, failed = 4, cancelled = 5 };

class MovieExporter;

class AVAssetExportSession : public NSObject {
public:
    OBJC_CLASS(AVAssetExportSession, NSObject)

    // Null for an unknown preset or a null asset.
    static Ref<AVAssetExportSession> exportSessionWithAsset(const Ref<AVAsset>& asset, std::string_view presetName);
    static Ref<AVAssetExportSession> initWithAsset(const Ref<AVAsset>& asset, std::string_view presetName)
    {
        return exportSessionWithAsset(asset, presetName);
    }
    static std::vector<std::string> allExportPresets();

    const Ref<AVAsset>& asset() const { return m_asset; }
    const std::string& presetName() const { return m_preset; }
    std::vector<std::string> supportedFileTypes() const;
    const std::string& outputFileType() const { return m_fileType; }
    void setOutputFileType(std::string type) { m_fileType = std::move(type); }
    const Ref<NSURL>& outputURL() const { return m_outputURL; }
    void setOutputURL(Ref<NSURL> url) { m_outputURL = std::move(url); }
    const Ref<AVVideoComposition>& videoComposition() const { return m_composition; }
    void setVideoComposition(Ref<AVVideoComposition> composition) { m_composition = std::move(composition); }
    // Invalid (the default): the whole asset.
    CMTimeRange timeRange() const { return m_timeRange; }
    void setTimeRange(CMTimeRange range) { m_timeRange = range; }

    void exportAsynchronouslyWithCompletionHandler(std::function<void()> handler);
    void cancelExport();

    AVAssetExportSessionStatus status() const { return m_status.load(); }
    Ref<NSError> error() const;
    float progress() const;

    AVAssetExportSession() = default;
    AVAssetExportSession(Ref<AVAsset> asset, std::string preset);

private:
    void finish(AVAssetExportSessionStatus status, Ref<NSError> error, std::function<void()> handler);

    Ref<AVAsset> m_asset;
    std::string m_preset;
    std::string m_fileType;
    Ref<NSURL> m_outputURL;
    Ref<AVVideoComposition> m_composition;
    CMTimeRange m_timeRange = kCMTimeRangeInvalid;

    std::atomic<AVAssetExportSessionStatus> m_status { AVAssetExportSessionStatus::unknown };
    std::atomic<bool> m_cancelRequested { false };
    mutable std::mutex m_lock;
    Ref<NSError> m_error;
    std::shared_ptr<MovieExporter> m_exporter; // while exporting
    bool m_started = false;
};
