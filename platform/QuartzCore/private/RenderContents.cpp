// Placing a layer's contents image: orientation, contentsRect, contentsScale and gravity.
#include <QuartzCore/CAShapeLayer.h>
#include <QuartzCore/private/ContentsResample.h>
#include <QuartzCore/private/RenderSupport.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

namespace render {

namespace {

bool swapsAxes(CALayerContentsOrientation o)
{
    return o == CALayerContentsOrientation::left || o == CALayerContentsOrientation::right
        || o == CALayerContentsOrientation::leftMirrored || o == CALayerContentsOrientation::rightMirrored;
}

// Image pixel (x, y) of a W × H bitmap to the upright picture's pixel.
cairo_matrix_t orientationMatrix(CALayerContentsOrientation o, double W, double H)
{
    cairo_matrix_t m;
    // cairo_matrix_init(m, xx, yx, xy, yy, x0, y0): x' = xx·x + xy·y + x0, y' = yx·x + yy·y + y0.
    switch (o) {
    case CALayerContentsOrientation::up: cairo_matrix_init(&m, 1, 0, 0, 1, 0, 0); break;
    case CALayerContentsOrientation::down: cairo_matrix_init(&m, -1, 0, 0, -1, W, H); break;
    // Stored turned a quarter anticlockwise of upright: shown turned clockwise, (x, y) → (H − y, x).
    case CALayerContentsOrientation::right: cairo_matrix_init(&m, 0, 1, -1, 0, H, 0); break;
    // (x, y) → (y, W − x).
    case CALayerContentsOrientation::left: cairo_matrix_init(&m, 0, -1, 1, 0, 0, W); break;
    case CALayerContentsOrientation::upMirrored: cairo_matrix_init(&m, -1, 0, 0, 1, W, 0); break;
    case CALayerContentsOrientation::downMirrored: cairo_matrix_init(&m, 1, 0, 0, -1, 0, H); break;
    // Transpose: (x, y) → (y, x).
    case CALayerContentsOrientation::leftMirrored: cairo_matrix_init(&m, 0, 1, 1, 0, 0, 0); break;
    // Transverse: (x, y) → (H − y, W − x).
    case CALayerContentsOrientation::rightMirrored: cairo_matrix_init(&m, 0, -1, -1, 0, H, W); break;
    }
    return m;
}

CGRect gravityRect(CALayerContentsGravity gravity, const CGRect& b, CGSize c)
{
    double x = b.origin.x, y = b.origin.y, w = b.size.width, h = b.size.height;
    auto at = [&](double fx, double fy) { return CGRectMake(x + (w - c.width) * fx, y + (h - c.height) * fy, c.width, c.height); };
    switch (gravity) {
    case CALayerContentsGravity::resize: return b;
    case CALayerContentsGravity::resizeAspect:
    case CALayerContentsGravity::resizeAspectFill: {
        if (c.width <= 0 || c.height <= 0)
            return b;
        double sx = w / c.width, sy = h / c.height;
        double s = gravity == CALayerContentsGravity::resizeAspect ? std::min(sx, sy) : std::max(sx, sy);
        CGSize fitted { c.width * s, c.height * s };
        return CGRectMake(x + (w - fitted.width) / 2, y + (h - fitted.height) / 2, fitted.width, fitted.height);
    }
    case CALayerContentsGravity::center: return at(0.5, 0.5);
    case CALayerContentsGravity::top: return at(0.5, 0);
    case CALayerContentsGravity::bottom: return at(0.5, 1);
    case CALayerContentsGravity::left: return at(0, 0.5);
    case CALayerContentsGravity::right: return at(1, 0.5);
    case CALayerContentsGravity::topLeft: return at(0, 0);
    case CALayerContentsGravity::topRight: return at(1, 0);
    case CALayerContentsGravity::bottomLeft: return at(0, 1);
    case CALayerContentsGravity::bottomRight: return at(1, 1);
    }
    return b;
}

// A transform within rounding of a whole-pixel shift becomes exactly that shift, so that Cairo
// copies the picture instead of filtering it.
void snapToPixels(cairo_t* cr)
{
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    auto near = [](double a, double b) { return std::abs(a - b) < 1e-6; };
    const double x = std::round(m.x0), y = std::round(m.y0);
    if (near(m.xx, 1) && near(m.yy, 1) && near(m.xy, 0) && near(m.yx, 0) && near(m.x0, x) && near(m.y0, y)) {
        cairo_matrix_init_translate(&m, x, y);
        cairo_set_matrix(cr, &m);
    }
}

// One picture pixel per device pixel from the bounds' corner on: where that corner falls on a
// pixel (a full-screen preview), the paint is a plain copy.
void placePicture(cairo_t* cr, const CALayer& layer, double scale)
{
    const CGRect b = layer.bounds();
    cairo_translate(cr, b.origin.x, b.origin.y);
    cairo_scale(cr, 1 / scale, 1 / scale);
    snapToPixels(cr);
}

} // namespace

bool placeContents(const CALayer& layer, ContentsPlacement& placement)
{
    const CGImageRef& image = layer.contents();
    if (!image)
        return false;
    const double W = double(image->width()), H = double(image->height());
    const CALayerContentsOrientation o = layer.contentsOrientation();
    const double uprightW = swapsAxes(o) ? H : W, uprightH = swapsAxes(o) ? W : H;

    CGRect unit = CGRectIntersection(CGRectStandardize(layer.contentsRect()), CGRectMake(0, 0, 1, 1));
    if (CGRectIsEmpty(unit))
        return false;
    CGRect source = CGRectMake(unit.origin.x * uprightW, unit.origin.y * uprightH, unit.size.width * uprightW,
        unit.size.height * uprightH);
    double scale = layer.contentsScale() > 0 ? layer.contentsScale() : 1;
    CGRect dest = gravityRect(layer.contentsGravity(), layer.bounds(), { source.size.width / scale, source.size.height / scale });
    if (CGRectIsEmpty(dest))
        return false;

    cairo_matrix_t orient = orientationMatrix(o, W, H);
    cairo_matrix_t place;
    double sx = dest.size.width / source.size.width, sy = dest.size.height / source.size.height;
    cairo_matrix_init(&place, sx, 0, 0, sy, dest.origin.x - source.origin.x * sx, dest.origin.y - source.origin.y * sy);
    cairo_matrix_multiply(&placement.imageToUser, &orient, &place); // orient first, then place
    placement.dest = dest;
    placement.crop = !(unit == CGRectMake(0, 0, 1, 1));
    return true;
}

CGRect ownExtent(const CALayer& layer)
{
    CGRect extent = layer.bounds();
    // A shadow reaches three deviations past what casts it; a layer that casts none (a clear
    // layer whose shadow would come only from its sublayers) reaches no further than itself.
    if (CGRect box; shadowCasterBox(layer, box)) {
        double grow = 3 * std::max(0.0, double(layer.shadowRadius())) + 1;
        extent = CGRectUnion(extent,
            CGRectOffset(CGRectInset(box, -grow, -grow), layer.shadowOffset().width, layer.shadowOffset().height));
    }
    if (!layer.masksToBounds()) {
        if (auto shape = dynamic_cast<const CAShapeLayer*>(&layer)) {
            CGRect box = shape->path().pathBoundingBox();
            double w = shape->lineWidth() * std::max(1.0, double(shape->miterLimit())) / 2 + 1;
            if (!CGRectIsNull(box))
                extent = CGRectUnion(extent, CGRectInset(box, -w, -w));
        }
        ContentsPlacement placement;
        if (placeContents(layer, placement))
            extent = CGRectUnion(extent, placement.dest);
    }
    return CGRectInset(extent, -1, -1);
}

void drawContents(cairo_t* cr, const CALayer& layer, double alpha, const DeviceClip* clip)
{
    if (layer.drawsContentsPlaced()) {
        if (clip && alpha >= 1 && composePlacedContents(cr, layer, *clip))
            return;
        const double scale = deviceScale(cr);
        CGImageRef picture = placedContents(layer, scale);
        cairo_surface_t* surface = picture ? CGImageGetCairoSurface(*picture) : nullptr;
        if (surface) {
            cairo_save(cr);
            placePicture(cr, layer, scale);
            cairo_set_source_surface(cr, surface, 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
            cairo_paint_with_alpha(cr, alpha);
            cairo_restore(cr);
            return;
        }
    }
    ContentsPlacement placement;
    if (!placeContents(layer, placement))
        return;
    cairo_surface_t* surface = CGImageGetCairoSurface(*layer.contents());
    if (!surface)
        return;
    cairo_save(cr);
    if (placement.crop) {
        cairo_new_path(cr);
        cairo_rectangle(cr, placement.dest.origin.x, placement.dest.origin.y, placement.dest.size.width,
            placement.dest.size.height);
        cairo_clip(cr);
    }
    cairo_transform(cr, &placement.imageToUser);
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 0, double(layer.contents()->width()), double(layer.contents()->height()));
    cairo_clip(cr);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_pattern_t* pattern = cairo_get_source(cr);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    // Image pixels to device pixels: bilinear unless the image is much reduced, where only the
    // box filter keeps it from aliasing.
    cairo_pattern_set_filter(pattern, deviceScale(cr) < 0.5 ? CAIRO_FILTER_GOOD : CAIRO_FILTER_BILINEAR);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

} // namespace render

// --- Placed contents: a picture turned, mirrored, placed and scaled to the layer's device pixels

struct CALayerPlacedContents {
    std::mutex lock;
    CGImageRef source; // kept, so that its identity cannot be reused
    std::size_t width = 0, height = 0;
    CALayerContentsOrientation orientation = CALayerContentsOrientation::up;
    CALayerContentsGravity gravity = CALayerContentsGravity::resize;
    CGRect contentsRect {};
    CGRect bounds {};
    double contentsScale = 1;
    double deviceScale = 0;
    CGImageRef picture;
    std::uint64_t made = 0;
    render::PictureBuffers buffers; // the pictures' pixels, reused once a picture is let go
};

namespace render {

std::shared_ptr<CALayerPlacedContents> makePlacedContents() { return std::make_shared<CALayerPlacedContents>(); }

namespace {

// How the layer's picture is made at `deviceScale`: `width` × `height` pixels covering the
// bounds from their corner, each mapped into the image by `toImage`, those outside `shown`
// clear. False when nothing is shown or the picture would spill over the bounds unclipped.
struct PictureMap {
    std::size_t width = 0, height = 0;
    CGAffineTransform toImage {};
    CGRect shown {};
};

bool mapPicture(const CALayer& layer, double deviceScale, PictureMap& out)
{
    const CGRect bounds = layer.bounds();
    if (!layer.contents() || !(deviceScale > 0))
        return false;
    // Whole pixels covering the bounds (rounded as the retained frame rounds its size).
    const double w = std::ceil(bounds.size.width * deviceScale - 1e-9), h = std::ceil(bounds.size.height * deviceScale - 1e-9);
    if (!(w >= 1 && h >= 1) || w > 16384 || h > 16384)
        return false;
    ContentsPlacement placement;
    if (!placeContents(layer, placement))
        return false;
    // Only what lies in the bounds is placed: a picture that spills over them unclipped is not.
    if (!layer.masksToBounds() && !CGRectContainsRect(bounds, placement.dest))
        return false;
    // Target pixel -> the layer's bounds space -> the image's pixels.
    cairo_matrix_t toUser;
    cairo_matrix_init(&toUser, 1 / deviceScale, 0, 0, 1 / deviceScale, bounds.origin.x, bounds.origin.y);
    cairo_matrix_t fromUser = placement.imageToUser;
    if (cairo_matrix_invert(&fromUser) != CAIRO_STATUS_SUCCESS)
        return false;
    cairo_matrix_t toImage;
    cairo_matrix_multiply(&toImage, &toUser, &fromUser);
    // The picture's edges that lie inside the bounds are feathered here; where it reaches the
    // bounds, the layer's clip to them feathers it (a layer that does not clip holds the whole
    // picture inside its bounds, so every edge is the picture's own).
    const CGRect extent = CGRectMake(bounds.origin.x, bounds.origin.y, w / deviceScale, h / deviceScale);
    CGRect shown = placement.dest;
    if (layer.masksToBounds()) {
        const double slack = 1e-9 * std::max(bounds.size.width, bounds.size.height);
        double x0 = CGRectGetMinX(shown), x1 = CGRectGetMaxX(shown), y0 = CGRectGetMinY(shown), y1 = CGRectGetMaxY(shown);
        if (x0 <= CGRectGetMinX(bounds) + slack)
            x0 = CGRectGetMinX(extent);
        if (x1 >= CGRectGetMaxX(bounds) - slack)
            x1 = CGRectGetMaxX(extent);
        if (y0 <= CGRectGetMinY(bounds) + slack)
            y0 = CGRectGetMinY(extent);
        if (y1 >= CGRectGetMaxY(bounds) - slack)
            y1 = CGRectGetMaxY(extent);
        shown = CGRectMake(x0, y0, x1 - x0, y1 - y0);
    }
    shown = CGRectIntersection(shown, extent);
    out.shown = CGRectMake((shown.origin.x - bounds.origin.x) * deviceScale, (shown.origin.y - bounds.origin.y) * deviceScale,
        shown.size.width * deviceScale, shown.size.height * deviceScale);
    out.toImage = { toImage.xx, toImage.yx, toImage.xy, toImage.yy, toImage.x0, toImage.y0 };
    out.width = std::size_t(w);
    out.height = std::size_t(h);
    return true;
}

} // namespace

CGImageRef placedContents(const CALayer& layer, double deviceScale)
{
    const std::shared_ptr<CALayerPlacedContents>& cache = layer.placedContentsCache();
    const CGImageRef& image = layer.contents();
    const CGRect bounds = layer.bounds();
    if (!cache || !image || !(deviceScale > 0))
        return nullptr;
    const double w = std::ceil(bounds.size.width * deviceScale - 1e-9), h = std::ceil(bounds.size.height * deviceScale - 1e-9);
    std::lock_guard guard(cache->lock);
    if (cache->picture && cache->source == image && cache->width == std::size_t(w) && cache->height == std::size_t(h)
        && cache->orientation == layer.contentsOrientation() && cache->gravity == layer.contentsGravity()
        && cache->contentsRect == layer.contentsRect() && cache->bounds == bounds && cache->contentsScale == layer.contentsScale()
        && cache->deviceScale == deviceScale)
        return cache->picture;
    PictureMap map;
    if (!mapPicture(layer, deviceScale, map))
        return nullptr;
    cache->picture = resampleContents(*image, map.toImage, map.width, map.height, map.shown, ResampleMethod::fastest, &cache->buffers);
    cache->source = image;
    cache->width = map.width;
    cache->height = map.height;
    cache->orientation = layer.contentsOrientation();
    cache->gravity = layer.contentsGravity();
    cache->contentsRect = layer.contentsRect();
    cache->bounds = bounds;
    cache->contentsScale = layer.contentsScale();
    cache->deviceScale = deviceScale;
    ++cache->made;
    return cache->picture;
}

bool composePlacedContents(cairo_t* cr, const CALayer& layer, const DeviceClip& clip)
{
    const std::shared_ptr<CALayerPlacedContents>& cache = layer.placedContentsCache();
    if (!cache || !layer.contents() || cairo_get_operator(cr) != CAIRO_OPERATOR_OVER)
        return false;
    cairo_surface_t* target = cairo_get_group_target(cr);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE || cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32)
        return false;
    const double scale = deviceScale(cr);
    PictureMap map;
    if (!mapPicture(layer, scale, map))
        return false;
    // The picture lands on whole device pixels, one per picture pixel, or it is painted.
    cairo_matrix_t m;
    cairo_save(cr);
    placePicture(cr, layer, scale);
    cairo_get_matrix(cr, &m);
    cairo_restore(cr);
    if (m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0 || m.x0 != std::round(m.x0) || m.y0 != std::round(m.y0)
        || std::abs(m.x0) > 1e8 || std::abs(m.y0) > 1e8)
        return false;
    double ox = 0, oy = 0;
    cairo_surface_get_device_offset(target, &ox, &oy);
    const int dx = int(m.x0 + ox), dy = int(m.y0 + oy);
    cairo_surface_flush(target);
    std::uint8_t* pixels = cairo_image_surface_get_data(target);
    const int width = cairo_image_surface_get_width(target), height = cairo_image_surface_get_height(target);
    const std::size_t stride = std::size_t(cairo_image_surface_get_stride(target));
    if (!pixels)
        return false;
    // Each clip rectangle (device space, disjoint) takes its part of the shown picture. Whether
    // a part can be laid in depends on the picture and its map alone, so the first part tried
    // decides for all: refused, nothing has been touched and the picture is painted.
    bool laid = false;
    for (std::size_t i = 0; i < clip.count; ++i) {
        const CGRect part = CGRectIntersection(map.shown, CGRectOffset(clip.rects[i], -m.x0, -m.y0));
        if (CGRectIsNull(part) || CGRectIsEmpty(part))
            continue;
        if (!composeContents(*layer.contents(), map.toImage, part, pixels, std::size_t(width), std::size_t(height), stride, dx, dy)) {
            if (!laid)
                return false;
            continue;
        }
        laid = true;
    }
    cairo_surface_mark_dirty(target);
    std::lock_guard guard(cache->lock);
    ++cache->made;
    return true;
}

std::uint64_t placedContentsCount(const CALayer& layer)
{
    const std::shared_ptr<CALayerPlacedContents>& cache = layer.placedContentsCache();
    if (!cache)
        return 0;
    std::lock_guard guard(cache->lock);
    return cache->made;
}

} // namespace render
