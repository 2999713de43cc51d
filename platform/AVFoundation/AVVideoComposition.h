#pragma once
// Video compositions: how an export lays out each output frame.
//
//  - AVMutableVideoComposition: renderSize (pixels), frameDuration (one output frame per
//    frameDuration), renderScale, instructions, animationTool.
//  - AVMutableVideoCompositionInstruction: the time range it covers and its layer instructions.
//    The instructions of a composition must cover the whole exported range, from 0 and without
//    gaps, or the export fails as on the device (AVErrorInvalidVideoComposition); they may run
//    past the end.
//  - AVMutableVideoCompositionLayerInstruction: for one source track, the transform (from the
//    stored picture into render coordinates, the track's preferredTransform for an upright
//    picture) and the opacity, each as a value that holds from the time it is set until the next
//    set (opacity 1 and the identity before the first).
//  - AVVideoCompositionCoreAnimationTool with post-processing video layers in a parent layer:
//    each output frame is the parent layer's tree drawn at render size, with the source frame
//    (after the layer instruction's transform) as the picture of the video layer and every other
//    layer of the tree drawn as it is. The tree is copied when the export starts; later changes
//    to it do not reach a running export.
// Plain values as far as threads go: build them on one thread, then hand them to an export.
#include <CoreGraphics/CGAffineTransform.h>
#include <CoreGraphics/CGGeometry.h>
#include <CoreMedia/CMTimeRange.h>
#include <ObjC/NSObject.h>
#include <QuartzCore/CALayer.h>

#include <vector>

class AVAssetTrack;

class AVVideoCompositionLayerInstruction : public NSObject {
public:
    OBJC_CLASS(AVVideoCompositionLayerInstruction, NSObject)
    AVVideoCompositionLayerInstruction() = default;

    int trackID() const { return m_trackID; }
    // The transform / opacity in force at `time`.
    CGAffineTransform transformAtTime(CMTime time) const;
    float opacityAtTime(CMTime time) const;
    // True when the opacity is below 1 somewhere in [0, end).
    bool fadesBefore(CMTime end) const;

protected:
    int m_trackID = 0;
    std::vector<std::pair<CMTime, CGAffineTransform>> m_transforms; // by time
    std::vector<std::pair<CMTime, float>> m_opacities;
};

class AVMutableVideoCompositionLayerInstruction : public AVVideoCompositionLayerInstruction {
public:
    OBJC_CLASS(AVMutableVideoCompositionLayerInstruction, AVVideoCompositionLayerInstruction)

    static Ref<AVMutableVideoCompositionLayerInstruction> videoCompositionLayerInstruction();
    static Ref<AVMutableVideoCompositionLayerInstruction> videoCompositionLayerInstructionWithAssetTrack(const Ref<AVAssetTrack>& track);

    void setTrackID(int trackID) { m_trackID = trackID; }
    void setTransform(const CGAffineTransform& transform, CMTime atTime);
    void setOpacity(float opacity, CMTime atTime);
};

class AVVideoCompositionInstruction : public NSObject {
public:
    OBJC_CLASS(AVVideoCompositionInstruction, NSObject)
    AVVideoCompositionInstruction() = default;

    CMTimeRange timeRange() const { return m_timeRange; }
    const std::vector<Ref<AVVideoCompositionLayerInstruction>>& layerInstructions() const { return m_layerInstructions; }

protected:
    CMTimeRange m_timeRange = kCMTimeRangeInvalid;
    std::vector<Ref<AVVideoCompositionLayerInstruction>> m_layerInstructions;
};

class AVMutableVideoCompositionInstruction : public AVVideoCompositionInstruction {
public:
    OBJC_CLASS(AVMutableVideoCompositionInstruction, AVVideoCompositionInstruction)

    static Ref<AVMutableVideoCompositionInstruction> videoCompositionInstruction();
    void setTimeRange(CMTimeRange range) { m_timeRange = range; }
    void setLayerInstructions(std::vector<Ref<AVVideoCompositionLayerInstruction>> instructions)
    {
        m_layerInstructions = std::move(instructions);
    }
};

class AVVideoCompositionCoreAnimationTool : public NSObject {
public:
    OBJC_CLASS(AVVideoCompositionCoreAnimationTool, NSObject)

    static Ref<AVVideoCompositionCoreAnimationTool> videoCompositionCoreAnimationToolWithPostProcessingAsVideoLayers(
        std::vector<Ref<CALayer>> videoLayers, Ref<CALayer> animationLayer);
    static Ref<AVVideoCompositionCoreAnimationTool> videoCompositionCoreAnimationToolWithPostProcessingAsVideoLayer(
        Ref<CALayer> videoLayer, Ref<CALayer> animationLayer)
    {
        return videoCompositionCoreAnimationToolWithPostProcessingAsVideoLayers({ std::move(videoLayer) }, std::move(animationLayer));
    }

    const std::vector<Ref<CALayer>>& videoLayers() const { return m_videoLayers; }
    const Ref<CALayer>& animationLayer() const { return m_animationLayer; }

    AVVideoCompositionCoreAnimationTool() = default;

private:
    std::vector<Ref<CALayer>> m_videoLayers;
    Ref<CALayer> m_animationLayer;
};

class AVVideoComposition : public NSObject {
public:
    OBJC_CLASS(AVVideoComposition, NSObject)
    AVVideoComposition() = default;

    CGSize renderSize() const { return m_renderSize; }
    CMTime frameDuration() const { return m_frameDuration; }
    float renderScale() const { return m_renderScale; }
    const std::vector<Ref<AVVideoCompositionInstruction>>& instructions() const { return m_instructions; }
    const Ref<AVVideoCompositionCoreAnimationTool>& animationTool() const { return m_animationTool; }

    // Whether the instructions cover [0, duration) from 0 without a gap (see above).
    bool instructionsCover(CMTime duration) const;

protected:
    CGSize m_renderSize {};
    CMTime m_frameDuration = kCMTimeInvalid;
    float m_renderScale = 1;
    std::vector<Ref<AVVideoCompositionInstruction>> m_instructions;
    Ref<AVVideoCompositionCoreAnimationTool> m_animationTool;
};

class AVMutableVideoComposition : public AVVideoComposition {
public:
    OBJC_CLASS(AVMutableVideoComposition, AVVideoComposition)

    static Ref<AVMutableVideoComposition> videoComposition() { return make<AVMutableVideoComposition>(); }
    void setRenderSize(CGSize size) { m_renderSize = size; }
    void setFrameDuration(CMTime duration) { m_frameDuration = duration; }
    void setRenderScale(float scale) { m_renderScale = scale; }
    void setInstructions(std::vector<Ref<AVVideoCompositionInstruction>> instructions) { m_instructions = std::move(instructions); }
    void setAnimationTool(Ref<AVVideoCompositionCoreAnimationTool> tool) { m_animationTool = std::move(tool); }
};
