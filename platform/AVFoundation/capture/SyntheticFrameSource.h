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
    CGImageRef frameAt(double seconds) override;

private:
    SyntheticFrameSource(int width, int height, int factor, std::unique_ptr<SyntheticCamera> camera);

    int m_factor; // 1: drawn at full size
    std::unique_ptr<SyntheticCamera> m_camera;
    std::shared_ptr<std::vector<std::uint8_t>> m_buffer; // the enlarged frame's pixels
};
