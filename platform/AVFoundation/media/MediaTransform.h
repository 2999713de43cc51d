#pragma once
// A track's display transform, as AVAssetTrack.preferredTransform reports it: the affine map from
// the stored picture (natural size, pixels, top-left origin, y down) to the picture as shown,
//     x' = a * x + c * y + tx,   y' = b * x + d * y + ty.
// A clockwise quarter turn of a W x H picture is (0, 1, -1, 0, H, 0); the identity leaves the
// picture as stored.
//
// In the file the same six numbers are the track header's matrix [a b u; c d v; tx ty w], which
// FFmpeg carries as the stream's display matrix (nine int32: 16.16 fixed point, u v w 2.30).
#include <array>
#include <cstdint>
#include <optional>

#include <CoreGraphics/CGImage.h>

struct MediaTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static MediaTransform identity() { return {}; }
    bool isIdentity() const { return *this == MediaTransform {}; }
    friend bool operator==(const MediaTransform&, const MediaTransform&) = default;
};

// How the capture connection turned the picture: a clockwise rotation of 0, 90, 180 or 270
// degrees, then (when mirrored) a left-right flip of the rotated picture as the viewer sees it.
struct VideoOrientation {
    int rotationDegrees = 0;
    bool mirrored = false;

    friend bool operator==(const VideoOrientation&, const VideoOrientation&) = default;
};

// The display transform of a `width` x `height` (natural size) picture recorded with `orientation`.
// Null for a rotation that is not a multiple of 90 degrees in [0, 360).
std::optional<MediaTransform> transformForOrientation(VideoOrientation orientation, int width, int height);

using DisplayMatrix = std::array<std::int32_t, 9>;
DisplayMatrix displayMatrixFromTransform(const MediaTransform& transform);
MediaTransform transformFromDisplayMatrix(const DisplayMatrix& matrix);

// The size of the shown picture: the bounding box of the transformed natural size (rounded).
struct PixelSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};
PixelSize transformedSize(const MediaTransform& transform, int width, int height);

// The picture as shown: `image` rotated and mirrored by `transform`, moved so the result starts at
// (0, 0). Only quarter turns and flips (a, b, c, d each -1, 0 or 1) move pixels exactly; any
// other transform returns null. The identity returns `image` itself.
CGImageRef applyTransform(const CGImageRef& image, const MediaTransform& transform);
