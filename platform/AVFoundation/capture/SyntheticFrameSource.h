#pragma once
// Internal: FrameSource over the engine's synthetic camera. Sizes beyond what the synthetic
// camera draws at once (the Photo preset's 4032 x 3024) are drawn at the smallest whole fraction
// that fits and enlarged by repeating pixels, which keeps the bars, ramp and caption in place.
#include <AVFoundation/capture/FrameSource.h>
#include <AVFoundation/media/SyntheticCamera.h>

#include <cstdint>
#include <memory>
#include <vector>

class SyntheticFrameSource final : public FrameSource {
public:
    static std::unique_ptr<SyntheticFrameSource> make(int width, int height, std::string caption);
    // Any thread: the preview's tick and a recording's encoder ask for frames at the same time.
    // Every synthetic source in the process draws one frame at a time: the text of the clock
    // goes through Cairo's and FreeType's shared font caches, and the enlargement buffer is reused.
    CGImageRef frameAt(double seconds) override;

private:
    SyntheticFrameSource(int width, int height, int factor, std::unique_ptr<SyntheticCamera> camera);

    int m_factor; // 1: drawn at full size
    std::unique_ptr<SyntheticCamera> m_camera;
    std::shared_ptr<std::vector<std::uint8_t>> m_buffer; // the enlarged frame's pixels
};
