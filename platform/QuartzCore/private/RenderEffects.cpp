// Shadows and backdrop blur: the two passes that blur, both computed on downsampled copies.
// A backdrop that changed since the last frame is scaled back straight into place from its
// downsampled blur; one that stays put gets a finished picture at full size, made once and
// then copied.
#include <QuartzCore/CAShapeLayer.h>
#include <QuartzCore/private/BackdropScaling.h>
#include <QuartzCore/private/PixelRegions.h>
#include <QuartzCore/private/RenderSupport.h>
#include <QuartzCore/private/SurfaceCache.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace render {

namespace {

// A blurred shadow, coloured and premultiplied, at device resolution. `origin` is its top-left
// in the caster's user space; `tight` the pixels in it that are not clear.
struct Sprite {
    // A plain pointer with no destructor behind it: copying a Sprite copies the pointer without
    // adding a reference, so whoever keeps a copy must call cairo_surface_reference, and each
    // reference needs its own cairo_surface_destroy.
    cairo_surface_t* surface = nullptr;
    CGPoint origin;
    // Half-open and counted in sprite pixels, not user space. It stays empty when the blur left no
    // alpha at all, and drawShadow then composites nothing.
    PixelRect tight;
};

using Key = std::tuple<long, long, long, long, long, int, long, long, long, long>;

// Rounds to the nearest 1/64 so that keys compare as integers: 10.005 gives 640.32 and so 640, the
// same as 10.0. Values that round to the same 64th share one sprite.
long quantize(double v) { return std::lround(v * 64); }

} // namespace

// Finished shadows of rounded boxes, shared between layers. The lock guards the map only: sprites
// are built and composited outside it, which works because each user holds its own surface
// reference.
struct ShadowCache {
    std::mutex lock;
    std::map<Key, Sprite> sprites;
    // Reaching this count empties the whole map before the next insert; there is no order of use
    // to evict by.
    static constexpr std::size_t kLimit = 128;
};

ShadowCache* makeShadowCache() { return new ShadowCache; }

// Drops only the map's own references. A surface that drawShadow has already referenced lives on
// until that draw ends.
void clearShadowCache(ShadowCache& cache)
{
    std::lock_guard guard(cache.lock);
    for (auto& [key, sprite] : cache.sprites)
        cairo_surface_destroy(sprite.surface);
    cache.sprites.clear();
}

void destroyShadowCache(ShadowCache* cache)
{
    // Sprite does not release its surface, so deleting the map without clearing it first would
    // leak every stored one. The pointer must not be null.
    clearShadowCache(*cache);
    delete cache;
}

std::size_t shadowCacheSize(const ShadowCache& cache)
{
    // The mutex is not declared mutable, so locking it through a const reference needs the cast.
    std::lock_guard guard(const_cast<std::mutex&>(cache.lock));
    return cache.sprites.size();
}

namespace {

enum class Source { none, path, rounded, shape, contents };

// What casts the shadow, and the box it covers in the layer's bounds space.
Source shadowSource(const CALayer& layer, CGRect& box)
{
    // The order of these tests is the precedence: an explicit path beats a background or border,
    // which beats the shape's own path, which beats the contents. A layer with both a background
    // and an image therefore casts its rounded box.
    if (layer.shadowPath()) {
        box = layer.shadowPath()->pathBoundingBox();
        return CGRectIsNull(box) ? Source::none : Source::path;
    }
    bool border = layer.borderWidth() > 0 && layer.borderColor().alpha > 0;
    if (layer.backgroundColor().alpha > 0 || border) {
        box = layer.bounds();
        return Source::rounded;
    }
    if (auto shape = dynamic_cast<const CAShapeLayer*>(&layer)) {
        box = shape->path().pathBoundingBox();
        if (CGRectIsNull(box))
            return Source::none;
        // A stroke of width 4 reaches 2 past a straight edge, but the box grows by 4 on each side.
        // A shape with neither fill nor stroke still reports Source::shape; its sprite just comes
        // out empty.
        if (shape->strokeColor().alpha > 0)
            box = CGRectInset(box, -shape->lineWidth(), -shape->lineWidth());
        return Source::shape;
    }
    ContentsPlacement placement;
    if (placeContents(layer, placement)) {
        box = placement.dest;
        return Source::contents;
    }
    return Source::none;
}

// Draws the caster into `cr` (user space = the layer's bounds space) with the current source;
// contents paint their own pixels, whose alpha is what a mask keeps.
void drawCaster(cairo_t* cr, const CALayer& layer, Source source)
{
    cairo_new_path(cr);
    switch (source) {
    case Source::none: break;
    case Source::path:
        appendPath(cr, *layer.shadowPath());
        cairo_fill(cr);
        break;
    case Source::rounded:
        appendPath(cr, cornerShape(layer.bounds(), layer.cornerRadius(), layer.cornerCurve()));
        cairo_fill(cr);
        break;
    case Source::shape: {
        // The static cast relies on shadowSource, which returns Source::shape only after its
        // dynamic_cast succeeded.
        auto& shape = static_cast<const CAShapeLayer&>(layer);
        appendPath(cr, shape.path());
        if (shape.fillColor().alpha > 0) {
            cairo_set_fill_rule(cr, shape.fillRule() == CAShapeLayerFillRule::evenOdd ? CAIRO_FILL_RULE_EVEN_ODD
                                                                                       : CAIRO_FILL_RULE_WINDING);
            // The path is kept so that the stroke can use it too. The stroke keeps it as well,
            // which is why it is cleared before leaving the case.
            cairo_fill_preserve(cr);
        }
        if (shape.strokeColor().alpha > 0 && shape.lineWidth() > 0) {
            cairo_set_line_width(cr, shape.lineWidth());
            cairo_stroke_preserve(cr);
        }
        cairo_new_path(cr);
        break;
    }
    // drawContents sets the image as its own source, so the colour set on `cr` has no effect here.
    // On the A8 surface of buildSprite only the image's alpha remains.
    case Source::contents: drawContents(cr, layer, 1); break;
    }
}

// Returns a sprite holding one surface reference that the caller must destroy, with its origin in
// the layer's bounds space. `k` is device pixels per user unit. Opacity and colour are baked into
// the pixels, so a change in either needs a new sprite.
Sprite buildSprite(const CALayer& layer, Source source, const CGRect& box, double sigma, double k, const CGColor& color,
    double opacity)
{
    // The box grows by three sigmas on every side to hold the blur's visible tail. With sigma 4 a
    // box at (10, 20) gets its origin at (-2, 8).
    const double margin = 3 * sigma;
    Sprite sprite;
    sprite.origin = { box.origin.x - margin, box.origin.y - margin };
    const double sigmaPx = sigma * k;
    // The reduction leaves a sigma of about 3 small pixels for the blur: a device sigma of 10
    // gives f = 3 and blurs with 3.33. Below 6 the quotient truncates to 0 or 1, so f is 1 and
    // nothing is reduced.
    const int f = std::clamp(int(sigmaPx / 3), 1, 8);
    int width = std::clamp(int(std::ceil((box.size.width + 2 * margin) * k)), 1, 8192);
    int height = std::clamp(int(std::ceil((box.size.height + 2 * margin) * k)), 1, 8192);
    // Rounded up so that the small copy covers the last pixels too: width 100 with f = 3 gives 34
    // columns, which scale back to 102.
    int sw = (width + f - 1) / f, sh = (height + f - 1) / f;

    // The caster's alpha, drawn and blurred at 1/f of the resolution.
    cairo_surface_t* small = cairo_image_surface_create(CAIRO_FORMAT_A8, sw, sh);
    cairo_t* m = cairo_create(small);
    cairo_scale(m, k / f, k / f);
    cairo_translate(m, -sprite.origin.x, -sprite.origin.y);
    cairo_set_source_rgba(m, 0, 0, 0, 1);
    drawCaster(m, layer, source);
    cairo_destroy(m);
    cairo_surface_flush(small);
    blur(cairo_image_surface_get_data(small), sw, sh, cairo_image_surface_get_stride(small), 1, sigmaPx / f);
    // The blur wrote to the bytes behind Cairo's back; Cairo must be told before the surface
    // serves as a mask.
    cairo_surface_mark_dirty(small);

    // Scaled up and coloured in one pass.
    sprite.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* up = cairo_create(sprite.surface);
    CGCairoSetSourceColor(up, color, opacity);
    cairo_scale(up, f, f);
    cairo_pattern_t* mask = cairo_pattern_create_for_surface(small);
    // At f = 1 mask and sprite pixels coincide, so there is nothing to interpolate. Padding keeps
    // the outermost pixels from fading towards clear when the mask is enlarged.
    cairo_pattern_set_filter(mask, f == 1 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(mask, CAIRO_EXTEND_PAD);
    cairo_mask(up, mask);
    cairo_pattern_destroy(mask);
    cairo_destroy(up);
    cairo_surface_destroy(small);

    // The blur's far tail rounds to nothing; compositing skips it.
    cairo_surface_flush(sprite.surface);
    const std::uint8_t* data = cairo_image_surface_get_data(sprite.surface);
    const int stride = cairo_image_surface_get_stride(sprite.surface);
    // Starts inside out, so that the first pixel with alpha sets all four edges and a sprite
    // without one is still recognised as empty after the scan.
    PixelRect tight { width, height, 0, 0 };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (data[std::ptrdiff_t(y) * stride + 4 * x + 3]) {
                tight.x0 = std::min(tight.x0, x);
                tight.x1 = std::max(tight.x1, x + 1);
                tight.y0 = std::min(tight.y0, y);
                tight.y1 = std::max(tight.y1, y + 1);
            }
    sprite.tight = tight.empty() ? PixelRect {} : tight;
    return sprite;
}

} // namespace

bool shadowCasterBox(const CALayer& layer, CGRect& box)
{
    if (layer.shadowOpacity() <= 0 || layer.shadowColor().alpha <= 0)
        return false;
    return shadowSource(layer, box) != Source::none;
}

void drawShadow(cairo_t* cr, const CALayer& layer, double alpha, ShadowCache& cache)
{
    double opacity = std::clamp(double(layer.shadowOpacity()), 0.0, 1.0) * alpha;
    const CGColor& color = layer.shadowColor();
    if (opacity <= 0 || color.alpha <= 0)
        return;
    CGRect box;
    Source source = shadowSource(layer, box);
    if (source == Source::none)
        return;
    const CGSize offset = layer.shadowOffset();
    const double sigma = std::max(0.0, double(layer.shadowRadius()));
    const double k = deviceScale(cr);
    if (k <= 0)
        return;

    cairo_save(cr);
    // Radius 0.4 takes this way at scale 1 (0.4 pixels) but is blurred at scale 2 (0.8). Contents
    // can't take it, because they would paint their own colours instead of the shadow's.
    if (sigma * k < 0.5 && source != Source::contents) {
        // No visible blur: the caster itself, moved, in the shadow's colour.
        CGCairoSetSourceColor(cr, color, opacity);
        cairo_translate(cr, offset.width, offset.height);
        drawCaster(cr, layer, source);
        cairo_restore(cr);
        return;
    }

    Sprite sprite;
    // The key describes a box by size, corner radius and curve. It says nothing of a path, a shape
    // or an image, so shadows of those are built anew on each draw.
    const bool cached = source == Source::rounded;
    // The box's position is left out on purpose, and `alpha` enters through `opacity`, so a layer
    // that fades gets new keys as it goes.
    Key key { quantize(box.size.width), quantize(box.size.height), quantize(layer.cornerRadius()), quantize(sigma),
        quantize(k), int(layer.cornerCurve()), quantize(color.red), quantize(color.green), quantize(color.blue),
        quantize(color.alpha * opacity) };
    if (cached) {
        std::lock_guard guard(cache.lock);
        auto it = cache.sprites.find(key);
        if (it != cache.sprites.end()) {
            sprite = it->second;
            // The reference must be taken while the lock is held; otherwise another thread could
            // clear the map and free the surface first.
            sprite.surface = cairo_surface_reference(sprite.surface);
            sprite.origin = { sprite.origin.x + box.origin.x, sprite.origin.y + box.origin.y };
        }
    }
    if (!sprite.surface) {
        sprite = buildSprite(layer, source, box, sigma, k, color, opacity);
        if (cached) {
            // Stored relative to the box, so equal shapes anywhere share it.
            Sprite stored = sprite;
            // The map and this draw each need a reference of their own: this one belongs to the
            // map, the one from buildSprite is destroyed at the end of the draw.
            stored.surface = cairo_surface_reference(sprite.surface);
            stored.origin = { sprite.origin.x - box.origin.x, sprite.origin.y - box.origin.y };
            std::lock_guard guard(cache.lock);
            if (cache.sprites.size() >= ShadowCache::kLimit) {
                for (auto& [unused, old] : cache.sprites)
                    cairo_surface_destroy(old.surface);
                cache.sprites.clear();
            }
            // The lock was free during the build, so another thread may have stored the same key
            // by now. Its sprite stays and the extra reference goes; this draw still uses the one
            // it built.
            if (!cache.sprites.emplace(key, stored).second)
                cairo_surface_destroy(stored.surface);
        }
    }

    CGPoint at { sprite.origin.x + offset.width, sprite.origin.y + offset.height };
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    // Besides no rotation or skew this asks for one positive scale on both axes, since the sprite
    // was built with a single scale and is copied here pixel for pixel.
    const bool axisAligned = std::abs(ctm.xy) < 1e-9 && std::abs(ctm.yx) < 1e-9 && ctm.xx > 0
        && std::abs(ctm.xx - ctm.yy) < 1e-9 * std::max(1.0, ctm.xx);
    if (axisAligned && !sprite.tight.empty()) {
        // Whole device pixels: an unscaled sprite composites on Cairo's fast path, and the
        // blurred edge hides the sub-pixel snap.
        const int dx = int(std::lround(ctm.xx * at.x + ctm.x0)), dy = int(std::lround(ctm.yy * at.y + ctm.y0));
        PixelRect area { dx + sprite.tight.x0, dy + sprite.tight.y0, dx + sprite.tight.x1, dy + sprite.tight.y1 };
        // Where an opaque background is drawn next, the shadow under it never shows.
        Cross covered {};
        if (source == Source::rounded && alpha >= 1 && layer.backgroundColor().alpha >= 1
            && cairo_get_operator(cr) == CAIRO_OPERATOR_OVER) {
            const CGRect& b = layer.bounds();
            // Works in the same device pixels as `area`. Only pixels the shape covers completely
            // are left out, so a left edge at 10.3 starts the gap at 11 and the partly covered
            // column 10 keeps its shadow.
            covered = crossInside(ctm.xx * b.origin.x + ctm.x0, ctm.yy * b.origin.y + ctm.y0,
                ctm.xx * (b.origin.x + b.size.width) + ctm.x0, ctm.yy * (b.origin.y + b.size.height) + ctm.y0,
                cornerReach(b, layer.cornerRadius(), layer.cornerCurve()) * ctm.xx);
        }
        // From here on coordinates are device pixels; the old transform is already folded into
        // `dx` and `dy`.
        cairo_identity_matrix(cr);
        cairo_set_source_surface(cr, sprite.surface, dx, dy);
        // With an empty `covered` the pieces add up to the whole area. They never overlap, so a
        // single fill blends each pixel once.
        forEachPiece(area, covered, false, [cr](const PixelRect& p) {
            cairo_rectangle(cr, p.x0, p.y0, p.x1 - p.x0, p.y1 - p.y0);
        });
        cairo_fill(cr);
    } else if (!sprite.tight.empty()) {
        // Under a rotation or uneven scale the sprite goes through the transform like any image:
        // one sprite pixel is 1/k user units, so half a unit at scale 2.
        cairo_translate(cr, at.x, at.y);
        cairo_scale(cr, 1 / k, 1 / k);
        cairo_set_source_surface(cr, sprite.surface, 0, 0);
        cairo_paint(cr);
    }
    cairo_restore(cr);
    cairo_surface_destroy(sprite.surface);
}

namespace {

// Adds the channels of `n` RGBA pixels (n at most 16) to `sum`, leaving alpha to the caller
// where the format has none.
void addPixels(const std::uint8_t* p, int n, std::uint32_t* sum)
{
    int k = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i pairs = zero; // channels of even and odd pixels, 16 bits each
    // Each round adds two bytes to every 16-bit lane. Sixteen pixels take four rounds, at most 8 ×
    // 255 = 2040 per lane, far from overflowing.
    for (; k + 4 <= n; k += 4) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4 * k));
        pairs = _mm_add_epi16(pairs, _mm_add_epi16(_mm_unpacklo_epi8(v, zero), _mm_unpackhi_epi8(v, zero)));
    }
    alignas(16) std::uint32_t lanes[4];
    // Widens to 32 bits and folds the odd pixels' half onto the even pixels' half, leaving one sum
    // per channel.
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes),
        _mm_add_epi32(_mm_unpacklo_epi16(pairs, zero), _mm_unpackhi_epi16(pairs, zero)));
    for (int c = 0; c < 4; ++c)
        sum[c] += lanes[c];
#endif
    // Takes the last one to three pixels, or all of them where SSE2 is not available.
    for (; k < n; ++k)
        for (int c = 0; c < 4; ++c)
            sum[c] += p[4 * k + c];
}

} // namespace

// Copies what is already drawn under the layer, reduced but not yet blurred, so that paintBackdrop
// can look for a finished picture before paying for the blur. It must run before the layer itself
// is drawn. The caller owns the surface; without a radius, bounds or a readable image target the
// result has none.
Backdrop sampleBackdrop(cairo_t* cr, const CALayer& layer)
{
    Backdrop backdrop;
    const double radius = layer.backdropBlurRadius();
    if (radius <= 0 || CGRectIsEmpty(layer.bounds()))
        return backdrop;
    cairo_surface_t* target = cairo_get_group_target(cr);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE)
        return backdrop;
    cairo_format_t format = cairo_image_surface_get_format(target);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)
        return backdrop;
    // The pixels are read directly below, so pending drawing has to reach memory first.
    cairo_surface_flush(target);
    double ox, oy;
    cairo_surface_get_device_offset(target, &ox, &oy);

    // The layer's bounds in device pixels of the target.
    CGRect b = layer.bounds();
    double xs[4] = { b.origin.x, b.origin.x + b.size.width, b.origin.x, b.origin.x + b.size.width };
    double ys[4] = { b.origin.y, b.origin.y, b.origin.y + b.size.height, b.origin.y + b.size.height };
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    // All four corners are mapped, because under a rotation any of them can be the outermost. The
    // device offset turns Cairo's device coordinates into pixels of the target, which differ
    // inside a group.
    for (int i = 0; i < 4; ++i) {
        cairo_user_to_device(cr, &xs[i], &ys[i]);
        minX = std::min(minX, xs[i] + ox);
        maxX = std::max(maxX, xs[i] + ox);
        minY = std::min(minY, ys[i] + oy);
        maxY = std::max(maxY, ys[i] + oy);
    }
    const int tw = cairo_image_surface_get_width(target), th = cairo_image_surface_get_height(target);
    int x0 = std::clamp(int(std::floor(minX)), 0, tw), y0 = std::clamp(int(std::floor(minY)), 0, th);
    int x1 = std::clamp(int(std::ceil(maxX)), 0, tw), y1 = std::clamp(int(std::ceil(maxY)), 0, th);
    if (x1 <= x0 || y1 <= y0)
        return backdrop;

    const double sigmaPx = radius * deviceScale(cr);
    // Rounds where buildSprite truncates: a sigma of 20 pixels gives f = 7 and a remaining sigma
    // of 2.86. The upper limit of 16 is also the most pixels addPixels accepts in one call.
    const int f = std::clamp(int(std::lround(sigmaPx / 3)), 1, 16);
    const int w = x1 - x0, h = y1 - y0;
    const int sw = (w + f - 1) / f, sh = (h + f - 1) / f;
    cairo_surface_t* small = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sw, sh);
    cairo_surface_flush(small);
    std::uint8_t* dst = cairo_image_surface_get_data(small);
    const int dstStride = cairo_image_surface_get_stride(small);
    const std::uint8_t* src = cairo_image_surface_get_data(target);
    const int srcStride = cairo_image_surface_get_stride(target);
    const bool opaque = format == CAIRO_FORMAT_RGB24;
    // Box-average f × f blocks (premultiplied, so a plain mean is right): each row of a band
    // adds into one row of sums.
    std::vector<std::uint32_t> sums(4 * std::size_t(sw));
    for (int sy = 0; sy < sh; ++sy) {
        std::fill(sums.begin(), sums.end(), 0u);
        // The last band and the last column may be short: with w = 100 and f = 7 there are 15
        // columns, and the last holds 2 pixels.
        const int rows = std::min(f, h - sy * f);
        for (int r = 0; r < rows; ++r) {
            const std::uint8_t* p = src + std::ptrdiff_t(y0 + sy * f + r) * srcStride + std::ptrdiff_t(x0) * 4;
            std::uint32_t* sum = sums.data();
            for (int sx = 0; sx < sw; ++sx, sum += 4) {
                const int n = std::min(f, w - sx * f);
                addPixels(p, n, sum);
                p += 4 * n;
            }
        }
        std::uint8_t* q = dst + std::ptrdiff_t(sy) * dstStride;
        for (int sx = 0; sx < sw; ++sx, q += 4) {
            // Divides by the pixels really added, not by f × f, so short blocks at the edges do
            // not darken. Adding half the count rounds to nearest.
            const std::uint32_t count = std::uint32_t(rows * std::min(f, w - sx * f));
            for (int c = 0; c < 4; ++c)
                q[c] = std::uint8_t((sums[4 * std::size_t(sx) + std::size_t(c)] + count / 2) / count);
            if (opaque)
                q[3] = 255; // the format has no alpha: what the byte holds means nothing
        }
    }
    cairo_surface_mark_dirty(small);
    Digest digest;
    // Hashes row by row to leave out the stride's padding, whose bytes say nothing about the
    // picture.
    for (int sy = 0; sy < sh; ++sy)
        digest.addBytes(dst + std::ptrdiff_t(sy) * dstStride, 4 * std::size_t(sw));
    backdrop.surface = small;
    // Back from target pixels to device coordinates, the space paintBackdrop draws in.
    backdrop.x = x0 - ox;
    backdrop.y = y0 - oy;
    backdrop.width = w;
    backdrop.height = h;
    backdrop.scale = f;
    backdrop.sigma = sigmaPx / f;
    backdrop.digest = digest.value;
    // User space to the box's pixels.
    cairo_get_matrix(cr, &backdrop.toBox);
    // If a point maps to device x 130 with an offset of -20 and the box starts at target pixel
    // 100, it lands on box pixel 130 - 20 - 100 = 10.
    backdrop.toBox.x0 += ox - x0;
    backdrop.toBox.y0 += oy - y0;
    return backdrop;
}

namespace {

// Unlike the local of the same name in drawShadow, this allows different scales on the two axes.
bool axisAligned(const cairo_matrix_t& m) { return m.xy == 0 && m.yx == 0 && m.xx > 0 && m.yy > 0; }

// The pixels of the box the corner shape covers completely (axis-aligned only).
Cross interiorOf(const CALayer& layer, const cairo_matrix_t& m)
{
    // An empty cross means no interior is known, and the picture is then blended as a whole.
    if (!axisAligned(m))
        return {};
    const CGRect& b = layer.bounds();
    return crossInside(m.xx * b.origin.x + m.x0, m.yy * b.origin.y + m.y0, m.xx * (b.origin.x + b.size.width) + m.x0,
        m.yy * (b.origin.y + b.size.height) + m.y0,
        cornerReach(b, layer.cornerRadius(), layer.cornerCurve()) * std::max(m.xx, m.yy));
}

bool opaqueOver(cairo_surface_t* surface, const PixelRect& r)
{
    if (r.empty())
        return true;
    const std::uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = r.y0; y < r.y1; ++y) {
        const std::uint8_t* p = data + std::ptrdiff_t(y) * stride + std::ptrdiff_t(r.x0) * 4 + 3;
        for (int x = r.x0; x < r.x1; ++x, p += 4)
            if (*p != 255)
                return false;
    }
    return true;
}

// Blurs the averaged-down sample in place and lays the tint over it: at this size both cost
// little, and tinting before scaling back gives what tinting after would (the tint is the same
// affine blend at every pixel, bilinear weights add up to one).
void blurAndTint(const CALayer& layer, const Backdrop& backdrop)
{
    cairo_surface_t* small = backdrop.surface;
    blur(cairo_image_surface_get_data(small), cairo_image_surface_get_width(small), cairo_image_surface_get_height(small),
        cairo_image_surface_get_stride(small), 4, backdrop.sigma);
    cairo_surface_mark_dirty(small);
    if (layer.backdropTintColor().alpha > 0) {
        cairo_t* cr = cairo_create(small);
        CGCairoSetSourceColor(cr, layer.backdropTintColor(), 1);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    cairo_surface_flush(small);
}

// The blurred sample scaled back over the box: device pixels to sample pixels, bilinear, with
// the edge pixels repeated outwards so the box's border does not darken.
cairo_pattern_t* scaledBack(const Backdrop& backdrop)
{
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(backdrop.surface);
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, 1.0 / backdrop.scale, 1.0 / backdrop.scale);
    cairo_matrix_translate(&m, -backdrop.x, -backdrop.y);
    cairo_pattern_set_matrix(pattern, &m);
    cairo_pattern_set_filter(pattern, backdrop.scale == 1 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    return pattern;
}

bool isOpaqueInside(cairo_surface_t* picture, const Cross& inside)
{
    return !inside.wide.empty() && !inside.tall.empty() && opaqueOver(picture, inside.wide) && opaqueOver(picture, inside.tall);
}

SamplePixels pixelsOf(cairo_surface_t* sample)
{
    return { cairo_image_surface_get_data(sample), cairo_image_surface_get_width(sample),
        cairo_image_surface_get_height(sample), cairo_image_surface_get_stride(sample) };
}

// The finished picture of the backdrop in the box at device resolution: scaled back, cut to
// the corner shape and faded by `alpha`. Kept while the backdrop stays as it is.
cairo_surface_t* makeFullPicture(const CALayer& layer, const Backdrop& backdrop, double alpha)
{
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, backdrop.width, backdrop.height);
    cairo_surface_flush(picture);
    const TargetPixels target { cairo_image_surface_get_data(picture), backdrop.width, backdrop.height,
        cairo_image_surface_get_stride(picture) };
    placeScaledSample(pixelsOf(backdrop.surface), backdrop.scale, 0, 0, target, { 0, 0, backdrop.width, backdrop.height }, alpha,
        false);
    cairo_surface_mark_dirty(picture);
    // Everything outside the corner shape goes.
    cairo_t* cr = cairo_create(picture);
    cairo_set_matrix(cr, &backdrop.toBox);
    cairo_new_path(cr);
    appendPath(cr, cornerShape(layer.bounds(), layer.cornerRadius(), layer.cornerCurve()));
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(picture);
    return picture;
}

// Paints `source` (device space) over the box at `alpha`, the pixels the corner shape covers
// completely as plain rectangles (copied outright where `opaque`: they replace what is under
// them) and the rest cut to the shape when `cut`. The current matrix is the layer's.
void paintPieces(cairo_t* cr, const CALayer& layer, const Backdrop& backdrop, cairo_pattern_t* source, const Cross& inside,
    bool opaque, double alpha, bool cut)
{
    const PixelRect all { 0, 0, backdrop.width, backdrop.height };
    const bool copy = opaque && alpha >= 1 && cairo_get_operator(cr) == CAIRO_OPERATOR_OVER;
    cairo_matrix_t user;
    cairo_get_matrix(cr, &user);
    for (bool within : { true, false }) {
        bool any = false;
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_new_path(cr);
        forEachPiece(all, inside, within, [&](const PixelRect& p) {
            cairo_rectangle(cr, backdrop.x + p.x0, backdrop.y + p.y0, p.x1 - p.x0, p.y1 - p.y0);
            any = true;
        });
        if (any) {
            cairo_clip(cr);
            if (cut && !within) {
                cairo_set_matrix(cr, &user);
                appendPath(cr, cornerShape(layer.bounds(), layer.cornerRadius(), layer.cornerCurve()));
                cairo_identity_matrix(cr);
                cairo_clip(cr);
            }
            cairo_set_source(cr, source);
            if (within && copy)
                cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            if (alpha >= 1)
                cairo_paint(cr);
            else
                cairo_paint_with_alpha(cr, alpha);
        }
        cairo_restore(cr);
    }
}

// The blurred sample scaled back straight into the surface being drawn, where the clip is
// whole-pixel rectangles: the pixels the corner shape covers completely as they are, the rest
// cut by the shape's coverage. False (nothing drawn) where that cannot be done.
bool placeDirectly(cairo_t* cr, const CALayer& layer, const Backdrop& backdrop, const Cross& inside, bool opaque, double alpha)
{
    if (cairo_get_operator(cr) != CAIRO_OPERATOR_OVER)
        return false;
    cairo_surface_t* target = cairo_get_group_target(cr);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE)
        return false;
    const cairo_format_t format = cairo_image_surface_get_format(target);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)
        return false;
    double ox, oy;
    cairo_surface_get_device_offset(target, &ox, &oy);
    const double left = backdrop.x + ox, top = backdrop.y + oy;
    if (left != std::round(left) || top != std::round(top))
        return false;

    cairo_matrix_t user;
    cairo_get_matrix(cr, &user);
    cairo_identity_matrix(cr);
    cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
    cairo_set_matrix(cr, &user);
    std::vector<PixelRect> clips;
    bool whole = list->status == CAIRO_STATUS_SUCCESS;
    for (int i = 0; whole && i < list->num_rectangles; ++i) {
        const cairo_rectangle_t& r = list->rectangles[i];
        const double x0 = r.x + ox, y0 = r.y + oy, x1 = x0 + r.width, y1 = y0 + r.height;
        whole = x0 == std::round(x0) && y0 == std::round(y0) && x1 == std::round(x1) && y1 == std::round(y1);
        clips.push_back({ int(x0), int(y0), int(x1), int(y1) });
    }
    cairo_rectangle_list_destroy(list);
    if (!whole)
        return false;

    cairo_surface_flush(target);
    const TargetPixels pixels { cairo_image_surface_get_data(target), cairo_image_surface_get_width(target),
        cairo_image_surface_get_height(target), cairo_image_surface_get_stride(target) };
    const int originX = int(left), originY = int(top);
    // A piece of the box (box pixels) within a clip rectangle (target pixels).
    auto within = [&](const PixelRect& c, const PixelRect& p) {
        return PixelRect { std::max(c.x0, originX + p.x0), std::max(c.y0, originY + p.y0), std::min(c.x1, originX + p.x1),
            std::min(c.y1, originY + p.y1) };
    };
    forEachPiece({ 0, 0, backdrop.width, backdrop.height }, inside, true, [&](const PixelRect& p) {
        for (const PixelRect& c : clips)
            placeScaledSample(pixelsOf(backdrop.surface), backdrop.scale, originX, originY, pixels, within(c, p), alpha, opaque);
    });

    // Along the edge, the corner shape's coverage (as Cairo rasterises it) cuts the sample.
    const int maskStride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, backdrop.width);
    thread_local std::vector<std::uint8_t> coverage;
    coverage.resize(std::size_t(maskStride) * std::size_t(backdrop.height));
    cairo_surface_t* mask = cairo_image_surface_create_for_data(coverage.data(), CAIRO_FORMAT_A8, backdrop.width,
        backdrop.height, maskStride);
    cairo_t* m = cairo_create(mask);
    std::vector<PixelRect> edge;
    forEachPiece({ 0, 0, backdrop.width, backdrop.height }, inside, false, [&](const PixelRect& p) {
        cairo_rectangle(m, p.x0, p.y0, p.x1 - p.x0, p.y1 - p.y0);
        edge.push_back(p);
    });
    cairo_clip(m);
    cairo_set_operator(m, CAIRO_OPERATOR_CLEAR);
    cairo_paint(m);
    cairo_set_operator(m, CAIRO_OPERATOR_OVER);
    cairo_set_matrix(m, &backdrop.toBox);
    appendPath(m, cornerShape(layer.bounds(), layer.cornerRadius(), layer.cornerCurve()));
    cairo_fill(m);
    cairo_destroy(m);
    cairo_surface_flush(mask);
    const MaskPixels cut { coverage.data(), maskStride, originX, originY };
    for (const PixelRect& p : edge)
        for (const PixelRect& c : clips)
            placeScaledSample(pixelsOf(backdrop.surface), backdrop.scale, originX, originY, pixels, within(c, p), alpha, false, cut);
    cairo_surface_destroy(mask);
    cairo_surface_mark_dirty(target);
    return true;
}

// What a kept entry holds: the finished picture, or (while the backdrop moves) the blurred
// sample alone, kept only so that the next frame can tell the backdrop has come to rest.
enum Kept : std::int64_t { keptPicture = 0, keptOpaquePicture = 1, keptSample = 2 };

} // namespace

BackdropPass paintBackdrop(cairo_t* cr, const CALayer& model, const CALayer& layer, Backdrop& backdrop, double alpha, SurfaceCache& cache)
{
    if (!backdrop.surface)
        return BackdropPass::none;
    Digest key;
    key.add(backdrop.digest);
    for (double v : { double(backdrop.width), double(backdrop.height), double(backdrop.scale), backdrop.sigma,
             backdrop.toBox.xx, backdrop.toBox.yx, backdrop.toBox.xy, backdrop.toBox.yy, backdrop.toBox.x0, backdrop.toBox.y0,
             layer.bounds().origin.x, layer.bounds().origin.y, layer.bounds().size.width, layer.bounds().size.height,
             double(layer.cornerRadius()), double(int(layer.cornerCurve())), layer.backdropTintColor().red,
             layer.backdropTintColor().green, layer.backdropTintColor().blue, layer.backdropTintColor().alpha, alpha })
        key.add(v);
    const Cross inside = interiorOf(layer, backdrop.toBox);
    const bool hasInside = !inside.wide.empty() && !inside.tall.empty();
    BackdropPass pass = BackdropPass::reused;
    CachedSurface found = findSurface(cache, model, CacheSlot::backdrop, key.value);
    if (found.surface && found.extra == keptSample) {
        // The same backdrop as in the last frame, when it had moved: it has come to rest. Its
        // kept blur is scaled back into a finished picture once, which later frames copy.
        Backdrop kept = backdrop;
        kept.surface = found.surface;
        found.surface = makeFullPicture(layer, kept, alpha);
        cairo_surface_destroy(kept.surface);
        found.extra = isOpaqueInside(found.surface, inside) ? keptOpaquePicture : keptPicture;
        storeSurface(cache, model, CacheSlot::backdrop, key.value, found.surface, found.extra);
    }
    cairo_surface_t* picture = found.surface;
    bool opaque = found.extra == keptOpaquePicture;
    if (!picture) {
        // Something was kept for another backdrop: this one moved or changed since the last frame.
        cairo_surface_t* spare = takeSurface(cache, model, CacheSlot::backdrop);
        blurAndTint(layer, backdrop);
        if (spare) {
            // Scaled back straight into place and cut to the corner shape as it goes: no picture
            // is made at full size for a backdrop that may change again next frame.
            cairo_surface_destroy(spare);
            storeSurface(cache, model, CacheSlot::backdrop, key.value, backdrop.surface, keptSample);
            const PixelRect whole { 0, 0, cairo_image_surface_get_width(backdrop.surface),
                cairo_image_surface_get_height(backdrop.surface) };
            const bool opaqueSample = hasInside && opaqueOver(backdrop.surface, whole);
            if (!placeDirectly(cr, layer, backdrop, inside, opaqueSample, alpha)) {
                cairo_pattern_t* source = scaledBack(backdrop);
                paintPieces(cr, layer, backdrop, source, inside, opaqueSample, alpha, true);
                cairo_pattern_destroy(source);
            }
            cairo_surface_destroy(backdrop.surface);
            backdrop.surface = nullptr;
            return BackdropPass::reduced;
        }
        picture = makeFullPicture(layer, backdrop, alpha);
        opaque = isOpaqueInside(picture, inside);
        storeSurface(cache, model, CacheSlot::backdrop, key.value, picture, opaque ? keptOpaquePicture : keptPicture);
        pass = BackdropPass::made;
    }
    cairo_surface_destroy(backdrop.surface);
    backdrop.surface = nullptr;

    cairo_pattern_t* source = cairo_pattern_create_for_surface(picture);
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, -backdrop.x, -backdrop.y);
    cairo_pattern_set_matrix(source, &m);
    paintPieces(cr, layer, backdrop, source, inside, opaque, 1, false);
    cairo_pattern_destroy(source);
    cairo_surface_destroy(picture);
    return pass;
}

} // namespace render
