#pragma once
// Internal: one still overlay (premultiplied RGBA), stretched once to the frame size, laid over
// many frames: "source over", the overlay on top. Work is spent only where the overlay is not
// fully transparent: it keeps, per row, the runs of covered pixels, and copies fully opaque runs
// instead of blending them.
//
// YUV frames (yuv420p, limited range BT.601, as swscale converts RGB) are blended without
// leaving YUV: the overlay is converted once, with its chroma averaged over each 2 x 2 block
// weighted by alpha. Immutable after make(); blend calls may run on any thread.
#include <AVFoundation/media/FFmpeg.h>
#include <CoreGraphics/CGImage.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace media {

class OverlayBlender {
public:
    // Null when the overlay cannot be scaled to the size.
    static std::unique_ptr<OverlayBlender> make(const CGImage& overlay, int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    // True when every pixel is fully transparent: blending changes nothing.
    bool isEmpty() const { return m_lumaRuns.empty(); }

    // `frame`: writable yuv420p (or yuvj420p) of the blender's size.
    void blend(AVFrame& frame) const;
    // `pixels`: premultiplied RGBA of the blender's size.
    void blend(std::uint8_t* pixels, std::size_t bytesPerRow) const;

private:
    struct Run {
        int row;
        int x0, x1;  // [x0, x1)
        bool opaque; // every pixel of the run has alpha 255
    };
    // One plane: alpha and the premultiplied overlay value per sample.
    struct Plane {
        int width = 0;
        std::vector<std::uint8_t> alpha;
        std::vector<std::uint8_t> value;
    };
    static void blendPlane(std::uint8_t* base, int stride, const Plane& plane, const std::vector<Run>& runs);
    static std::vector<Run> findRuns(const Plane& plane, int rows);

    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint8_t> m_rgba; // the stretched overlay
    Plane m_y, m_u, m_v;
    std::vector<Run> m_lumaRuns;      // over m_y (also the RGBA runs)
    std::vector<Run> m_chromaRuns;    // over m_u / m_v
};

} // namespace media
