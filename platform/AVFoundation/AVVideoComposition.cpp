/*
 * Stores transforms and opacities as steps over time and checks that a composition's instructions
 * tile the exported range. Setters insert into lists kept sorted by time, and the lookups rely on
 * that order to find the value in force. The composition's check works on a sorted copy of the
 * time ranges, so instructions may be given in any order.
 */
#include <AVFoundation/AVVideoComposition.h>

#include <AVFoundation/AVAsset.h>

#include <algorithm>

namespace {

// Keeps one entry per time: setting a time again overwrites its value, and an invalid time is
// ignored. Sorting after each insertion lets callers set times in any order.
template<class T>
void setAt(std::vector<std::pair<CMTime, T>>& values, CMTime time, T value)
{
    if (!time.isValid())
        return;
    auto it = std::find_if(values.begin(), values.end(), [&](const auto& entry) { return entry.first == time; });
    if (it != values.end()) {
        it->second = value;
        return;
    }
    values.emplace_back(time, value);
    std::sort(values.begin(), values.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

// Returns the value of the last entry at or before the time, or the fallback if there is none.
// With opacity 0.5 set at 1 s and 0 at 3 s, 0 s gives the fallback 1, 2 s gives 0.5 and 3 s gives
// 0.
template<class T>
T valueAt(const std::vector<std::pair<CMTime, T>>& values, CMTime time, T fallback)
{
    T value = fallback;
    for (const auto& [at, v] : values) {
        // Stopping here is right only because the entries are sorted by time.
        if (at > time)
            break;
        value = v;
    }
    return value;
}

} // namespace

CGAffineTransform AVVideoCompositionLayerInstruction::transformAtTime(CMTime time) const
{
    return valueAt(m_transforms, time, CGAffineTransformIdentity);
}

float AVVideoCompositionLayerInstruction::opacityAtTime(CMTime time) const
{
    return valueAt(m_opacities, time, 1.0f);
}

// Looking at the set entries is enough, as the opacity before the first one is 1. An entry exactly
// at the end does not count.
bool AVVideoCompositionLayerInstruction::fadesBefore(CMTime end) const
{
    return std::any_of(m_opacities.begin(), m_opacities.end(), [&](const auto& entry) { return entry.first < end && entry.second < 1; });
}

Ref<AVMutableVideoCompositionLayerInstruction> AVMutableVideoCompositionLayerInstruction::videoCompositionLayerInstruction()
{
    return make<AVMutableVideoCompositionLayerInstruction>();
}

Ref<AVMutableVideoCompositionLayerInstruction> AVMutableVideoCompositionLayerInstruction::videoCompositionLayerInstructionWithAssetTrack(
    const Ref<AVAssetTrack>& track)
{
    auto instruction = make<AVMutableVideoCompositionLayerInstruction>();
    // Without a track the ID stays 0.
    if (track)
        instruction->setTrackID(track->trackID());
    return instruction;
}

void AVMutableVideoCompositionLayerInstruction::setTransform(const CGAffineTransform& transform, CMTime atTime)
{
    setAt(m_transforms, atTime, transform);
}

void AVMutableVideoCompositionLayerInstruction::setOpacity(float opacity, CMTime atTime)
{
    setAt(m_opacities, atTime, opacity);
}

Ref<AVMutableVideoCompositionInstruction> AVMutableVideoCompositionInstruction::videoCompositionInstruction()
{
    return make<AVMutableVideoCompositionInstruction>();
}

Ref<AVVideoCompositionCoreAnimationTool> AVVideoCompositionCoreAnimationTool::videoCompositionCoreAnimationToolWithPostProcessingAsVideoLayers(
    std::vector<Ref<CALayer>> videoLayers, Ref<CALayer> animationLayer)
{
    auto tool = make<AVVideoCompositionCoreAnimationTool>();
    tool->m_videoLayers = std::move(videoLayers);
    tool->m_animationLayer = std::move(animationLayer);
    return tool;
}

// Walks the ranges in start order, each having to begin exactly where the last ended. For a
// duration of 4 s, 0-2 and 2-5 pass, since the end reached is 5; 0-2 and 3-5 fail at the gap.
bool AVVideoComposition::instructionsCover(CMTime duration) const
{
    std::vector<CMTimeRange> ranges;
    for (const auto& instruction : m_instructions) {
        if (!instruction || !instruction->timeRange().isValid())
            return false;
        // Empty ranges cover nothing and are left out, so one lying inside another range does not
        // count as an overlap.
        if (!instruction->timeRange().isEmpty())
            ranges.push_back(instruction->timeRange());
    }
    std::sort(ranges.begin(), ranges.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    CMTime covered = kCMTimeZero;
    for (const auto& range : ranges) {
        if (range.start != covered)
            return false; // a gap, or instructions that overlap
        covered = CMTimeRangeGetEnd(range);
    }
    // With no non-empty range the answer is false even for a zero duration.
    return covered >= duration && !ranges.empty();
}
