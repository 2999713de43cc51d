#include <QuartzCore/CARenderer.h>

#include <QuartzCore/CAGradientLayer.h>
#include <QuartzCore/CAShapeLayer.h>
#include <QuartzCore/private/RenderSupport.h>
#include <QuartzCore/private/SurfaceCache.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <cmath>
#include <vector>

struct CARenderer::Caches {
    render::ShadowCache* shadows = render::makeShadowCache();
    // Blurred backdrops and rasterised subtrees: a few screens' worth at the device's scale.
    render::SurfaceCache* surfaces = render::makeSurfaceCache(std::size_t(96) << 20);
    std::atomic<std::uint64_t> blursMade { 0 }, blursReused { 0 }, blursReduced { 0 }, subtreesMade { 0 }, subtreesReused { 0 };
    // The key each cacheable subtree was last drawn with: one seen twice alike earns a cache.
    std::mutex seenLock;
    std::unordered_map<const CALayer*, std::uint64_t> seen;
    ~Caches()
    {
        render::destroySurfaceCache(surfaces);
        render::destroyShadowCache(shadows);
    }
};

namespace {

bool visible(const CGColor& c) { return c.alpha > 0; }

std::vector<const CALayer*> drawingOrder(const CALayer& layer)
{
    std::vector<const CALayer*> order;
    order.reserve(layer.sublayers().size());
    for (const Ref<CALayer>& sub : layer.sublayers())
        order.push_back(sub.get());
    std::stable_sort(order.begin(), order.end(), [](const CALayer* a, const CALayer* b) { return a->zPosition() < b->zPosition(); });
    return order;
}

// The layer at Clock::now(): the model itself when nothing animates it.
struct Presented {
    Ref<CALayer> copy;
    const CALayer* layer;
    explicit Presented(const CALayer& model)
        : copy(model.hasAnimations() ? model.presentationLayer() : nullptr)
        , layer(copy ? copy.get() : &model)
    {
    }
};

int partCount(const CALayer& layer)
{
    int parts = 0;
    parts += visible(layer.backgroundColor());
    parts += layer.borderWidth() > 0 && visible(layer.borderColor());
    parts += bool(layer.contents());
    parts += layer.backdropBlurRadius() > 0;
    if (auto shape = dynamic_cast<const CAShapeLayer*>(&layer)) {
        parts += visible(shape->fillColor());
        parts += visible(shape->strokeColor());
    }
    if (auto gradient = dynamic_cast<const CAGradientLayer*>(&layer))
        parts += !gradient->colors().empty();
    return parts;
}

// Whether the subtree leaves every pixel as it is (an empty container, say): a layer over
// such sublayers needs no group to fade as one. Animated layers are assumed to draw.
bool drawsNothing(const CALayer& model)
{
    if (model.isHidden() || model.opacity() <= 0)
        return !model.hasAnimations();
    if (model.hasAnimations() || partCount(model) > 0 || (model.shadowOpacity() > 0 && model.shadowPath()))
        return false;
    for (const Ref<CALayer>& sub : model.sublayers())
        if (!drawsNothing(*sub))
            return false;
    return true;
}

bool anyDrawn(const std::vector<Ref<CALayer>>& sublayers)
{
    for (const Ref<CALayer>& sub : sublayers)
        if (!drawsNothing(*sub))
            return true;
    return false;
}

// Everything the layer and its tree may touch, in its bounds space (for sizing groups).
CGRect visualExtent(const CALayer& model, const CALayer& layer)
{
    CGRect extent = render::ownExtent(layer);
    if (layer.masksToBounds())
        return extent;
    for (const Ref<CALayer>& sub : model.sublayers()) {
        Presented p(*sub);
        if (p.layer->isHidden())
            continue;
        extent = CGRectUnion(extent, CGRectApplyAffineTransform(visualExtent(*sub, *p.layer), p.layer->transformToSuperlayer()));
    }
    return extent;
}

void drawGradient(cairo_t* cr, const CAGradientLayer& layer, double alpha)
{
    auto stops = layer.resolvedStops();
    if (stops.empty())
        return;
    const CGRect b = layer.bounds();
    cairo_pattern_t* pattern = nullptr;
    CGPoint s { b.origin.x + layer.startPoint().x * b.size.width, b.origin.y + layer.startPoint().y * b.size.height };
    CGPoint e { b.origin.x + layer.endPoint().x * b.size.width, b.origin.y + layer.endPoint().y * b.size.height };
    if (stops.size() == 1) {
        // One colour fills flat (pattern stays null).
    } else if (layer.type() == CAGradientLayerType::radial) {
        double rx = std::abs(e.x - s.x), ry = std::abs(e.y - s.y);
        if (rx <= 0 || ry <= 0)
            return;
        pattern = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
        cairo_matrix_t m;
        cairo_matrix_init_scale(&m, 1 / rx, 1 / ry);
        cairo_matrix_translate(&m, -s.x, -s.y);
        cairo_pattern_set_matrix(pattern, &m);
    } else {
        pattern = cairo_pattern_create_linear(s.x, s.y, e.x, e.y);
    }
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, b.origin.x, b.origin.y, b.size.width, b.size.height);
    if (!pattern) {
        CGCairoSetSourceColor(cr, stops.front().second, alpha);
        cairo_fill(cr);
        cairo_restore(cr);
        return;
    }
    for (const auto& [at, color] : stops)
        CGCairoAddColorStop(pattern, at, color);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_clip(cr);
    cairo_set_source(cr, pattern);
    cairo_paint_with_alpha(cr, alpha);
    cairo_pattern_destroy(pattern);
    cairo_restore(cr);
}

void drawShape(cairo_t* cr, const CAShapeLayer& layer, double alpha)
{
    const CGPath& path = layer.path();
    if (path.isEmpty())
        return;
    cairo_save(cr);
    if (visible(layer.fillColor())) {
        cairo_new_path(cr);
        render::appendPath(cr, path);
        cairo_set_fill_rule(cr, layer.fillRule() == CAShapeLayerFillRule::evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        CGCairoSetSourceColor(cr, layer.fillColor(), alpha);
        cairo_fill(cr);
    }
    double start = std::clamp(double(layer.strokeStart()), 0.0, 1.0);
    double end = std::clamp(double(layer.strokeEnd()), 0.0, 1.0);
    if (visible(layer.strokeColor()) && layer.lineWidth() > 0 && end > start) {
        CGPath stroked = (start > 0 || end < 1) ? path.trimmed(start, end) : path;
        cairo_new_path(cr);
        render::appendPath(cr, stroked);
        cairo_set_line_width(cr, layer.lineWidth());
        cairo_set_line_cap(cr, layer.lineCap() == CGLineCap::round ? CAIRO_LINE_CAP_ROUND
                : layer.lineCap() == CGLineCap::square           ? CAIRO_LINE_CAP_SQUARE
                                                                  : CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr, layer.lineJoin() == CGLineJoin::round ? CAIRO_LINE_JOIN_ROUND
                : layer.lineJoin() == CGLineJoin::bevel              ? CAIRO_LINE_JOIN_BEVEL
                                                                      : CAIRO_LINE_JOIN_MITER);
        cairo_set_miter_limit(cr, layer.miterLimit());
        const auto& dashes = layer.lineDashPattern();
        if (!dashes.empty()) {
            std::vector<double> d(dashes.begin(), dashes.end());
            cairo_set_dash(cr, d.data(), int(d.size()), layer.lineDashPhase());
            if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
                cairo_set_dash(cr, nullptr, 0, 0);
        }
        CGCairoSetSourceColor(cr, layer.strokeColor(), alpha);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

// How a layer is placed when drawn: the root of a render (in its own bounds space, without its
// geometry), a sublayer (moved by its geometry), or the root of a subtree being rasterised into
// its cache (the transform already set, its opacity left to whoever draws the cache).
enum class Place { root, sublayer, cached };

// A subtree whose picture can be kept: model layers only, none animating, reading its backdrop
// or showing a picture that changes every frame. `stamp` is its newest change, `count` its layers.
struct Stability {
    std::uint64_t stamp = 0, count = 0;
};

bool stableSubtree(const CALayer& model, Stability& out)
{
    // A presentation copy keeps no stamps of its own.
    if (&model.modelLayer() != &model || model.hasAnimations() || model.backdropBlurRadius() > 0 || model.drawsContentsPlaced())
        return false;
    out.stamp = std::max(out.stamp, model.changeStamp());
    ++out.count;
    if (model.mask() && !stableSubtree(*model.mask(), out))
        return false;
    for (const Ref<CALayer>& sub : model.sublayers())
        if (!stableSubtree(*sub, out))
            return false;
    return true;
}

// Whether drawing the layer costs more than copying its pixels: several layers, a picture to
// place, a shadow, a curve to rasterise. A plain rectangle of colour is as cheap as its copy.
bool worthCaching(const CALayer& model, const CALayer& layer)
{
    if (!model.sublayers().empty() || model.mask() || layer.contents() || layer.shadowOpacity() > 0)
        return true;
    if (dynamic_cast<const CAShapeLayer*>(&layer) || dynamic_cast<const CAGradientLayer*>(&layer))
        return true;
    return layer.cornerRadius() > 0 && partCount(layer) > 0;
}

class Painter {
public:
    Painter(cairo_t* cr, CARenderer::Caches& caches, const CARenderer::SkipLayer* skip, bool caching = true,
        const CARenderer::Cover* cover = nullptr)
        : m_cr(cr)
        , m_caches(caches)
        , m_skip(skip)
        , m_caching(caching)
        , m_cover(cover)
    {
        // The clip the caller set, where it is a set of whole-pixel rectangles (a retained
        // frame's damage, or none).
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
        cairo_restore(cr);
        m_clipKnown = list->status == CAIRO_STATUS_SUCCESS;
        for (int i = 0; m_clipKnown && i < list->num_rectangles; ++i) {
            const cairo_rectangle_t& r = list->rectangles[i];
            m_clip.push_back(CGRectMake(r.x, r.y, r.width, r.height));
        }
        cairo_rectangle_list_destroy(list);
        m_callerClip = m_clip.size();
        m_open = m_clipKnown ? CGRectInfinite : CGRectNull;
    }

    void draw(const CALayer& model, Place place)
    {
        const ClipState saved = clipState();
        drawClipped(model, place);
        restoreClip(saved);
    }

private:
    // What is known of the clip: the device rectangles m_clip[m_clipBegin ...] while known.
    // Also known: inside the device rectangle m_open, every clip set since the caller's
    // (m_clip[0 ... m_callerClip), whole pixels) lets everything through.
    struct ClipState {
        std::size_t begin, end;
        bool known;
        CGRect open;
    };

    ClipState clipState() const { return { m_clipBegin, m_clip.size(), m_clipKnown, m_open }; }
    void restoreClip(const ClipState& state)
    {
        m_clipBegin = state.begin;
        m_clip.resize(state.end);
        m_clipKnown = state.known;
        m_open = state.open;
    }

    // The current user-to-device transform, or nothing under a turn.
    std::optional<CGAffineTransform> uprightTransform() const
    {
        cairo_matrix_t m;
        cairo_get_matrix(m_cr, &m);
        if (m.xy != 0 || m.yx != 0)
            return std::nullopt;
        return CGAffineTransform { m.xx, m.yx, m.xy, m.yy, m.x0, m.y0 };
    }

    // The whole device pixels inside `rect` (user space), null under a turn.
    CGRect wholePixelsInside(const CGRect& rect) const
    {
        const std::optional<CGAffineTransform> toDevice = uprightTransform();
        if (!toDevice)
            return CGRectNull;
        const CGRect d = CGRectApplyAffineTransform(rect, *toDevice);
        const double x0 = std::ceil(CGRectGetMinX(d)), y0 = std::ceil(CGRectGetMinY(d));
        const double x1 = std::floor(CGRectGetMaxX(d)), y1 = std::floor(CGRectGetMaxY(d));
        return x1 > x0 && y1 > y0 ? CGRectMake(x0, y0, x1 - x0, y1 - y0) : CGRectNull;
    }

    // Follows a clip to the corner shape of `bounds`: inside the square its circular arcs pass
    // through at 45 degrees (or clear of the corners a continuous curve reaches), it lets all
    // through.
    void clipToCorners(const CGRect& bounds, double radius, CALayerCornerCurve curve)
    {
        m_clipKnown = false;
        const double reach = render::cornerReach(bounds, radius, curve);
        const double inset = curve == CALayerCornerCurve::circular ? reach * (1 - std::sqrt(0.5)) + 0.01 : reach;
        // A pixel further in: the curve is flattened within a fraction of a pixel.
        const CGRect inside = wholePixelsInside(CGRectInset(bounds, inset, inset));
        m_open = CGRectIsNull(inside) ? CGRectNull : CGRectIntersection(m_open, CGRectInset(inside, 1, 1));
    }

    // Follows a clip to `rect` (user space) or, when `rect` is null or turned, to a shape.
    void clipTo(const CGRect* rect)
    {
        m_open = rect ? CGRectIntersection(m_open, wholePixelsInside(*rect)) : CGRectNull;
        if (!m_clipKnown)
            return;
        const std::optional<CGAffineTransform> toDevice = uprightTransform();
        if (!rect || !toDevice) {
            m_clipKnown = false;
            return;
        }
        const CGRect device = CGRectApplyAffineTransform(*rect, *toDevice);
        const std::size_t begin = m_clip.size();
        for (std::size_t i = m_clipBegin; i < begin; ++i) {
            const CGRect part = CGRectIntersection(m_clip[i], device);
            if (!CGRectIsNull(part) && !CGRectIsEmpty(part))
                m_clip.push_back(part);
        }
        m_clipBegin = begin;
    }

    // Fills a square-cornered background but where the cover still to be drawn hides it (the
    // pieces around it meet it on whole pixels, so they look as the whole fill there). False
    // when the cover does not bear on it: the caller fills it whole.
    bool fillAroundCover(const CGRect& bounds, double radius, const CGColor& color, double alpha)
    {
        if (!m_cover || radius > 0)
            return false;
        const std::optional<CGAffineTransform> toDevice = uprightTransform();
        if (!toDevice)
            return false;
        const CGRect d = CGRectApplyAffineTransform(bounds, *toDevice);
        const CGRect box = m_cover->box;
        const CGRect hidden = CGRectIntersection(d, box);
        if (CGRectIsNull(hidden) || CGRectIsEmpty(hidden))
            return false;
        cairo_save(m_cr);
        cairo_identity_matrix(m_cr);
        cairo_new_path(m_cr);
        auto piece = [&](double x0, double y0, double x1, double y1) {
            if (x1 > x0 && y1 > y0)
                cairo_rectangle(m_cr, x0, y0, x1 - x0, y1 - y0);
        };
        piece(CGRectGetMinX(d), CGRectGetMinY(d), CGRectGetMaxX(d), CGRectGetMinY(hidden));
        piece(CGRectGetMinX(d), CGRectGetMaxY(hidden), CGRectGetMaxX(d), CGRectGetMaxY(d));
        piece(CGRectGetMinX(d), CGRectGetMinY(hidden), CGRectGetMinX(hidden), CGRectGetMaxY(hidden));
        piece(CGRectGetMaxX(hidden), CGRectGetMinY(hidden), CGRectGetMaxX(d), CGRectGetMaxY(hidden));
        CGCairoSetSourceColor(m_cr, color, alpha);
        cairo_fill(m_cr);
        cairo_restore(m_cr);
        return true;
    }

    const render::DeviceClip* knownClip()
    {
        if (!m_clipKnown)
            return nullptr;
        m_deviceClip = { m_clip.data() + m_clipBegin, m_clip.size() - m_clipBegin };
        return &m_deviceClip;
    }

    void drawClipped(const CALayer& model, Place place)
    {
        Presented presented(model);
        const CALayer& layer = *presented.layer;
        const double layerOpacity = std::clamp(double(layer.opacity()), 0.0, 1.0);
        if (layer.isHidden() || layerOpacity <= 0)
            return;
        if (place == Place::sublayer && m_skip && (*m_skip)(model))
            return;
        const double opacity = place == Place::cached ? 1 : layerOpacity;
        cairo_t* cr = m_cr;
        cairo_save(cr);
        if (place == Place::root) {
            cairo_translate(cr, -layer.bounds().origin.x, -layer.bounds().origin.y);
        } else if (place == Place::sublayer) {
            CGAffineTransform t = layer.transformToSuperlayer();
            if (t.a * t.d - t.b * t.c == 0 || !std::isfinite(t.a * t.d - t.b * t.c)) {
                cairo_restore(cr); // flattened to nothing
                return;
            }
            cairo_matrix_t m { t.a, t.b, t.c, t.d, t.tx, t.ty };
            cairo_transform(cr, &m);
            if (m_caching && drawFromCache(model, layer, opacity)) {
                cairo_restore(cr);
                return;
            }
        }

        const CALayer* mask = model.mask().get();
        const bool group = mask || (opacity < 1 && (partCount(layer) > 1 || anyDrawn(model.sublayers())));
        const double alpha = group ? 1 : opacity;
        // The backdrop is what lies behind: sampled before this layer's own group starts.
        render::Backdrop backdrop = render::sampleBackdrop(cr, layer);
        if (group) {
            // A group surface as large as the clip would cost a full-screen buffer; only the
            // layer's own extent is needed.
            CGRect extent = visualExtent(model, layer);
            cairo_new_path(cr);
            cairo_rectangle(cr, extent.origin.x, extent.origin.y, extent.size.width, extent.size.height);
            cairo_clip(cr);
            clipTo(&extent);
            cairo_push_group(cr);
        }

        render::drawShadow(cr, layer, alpha, *m_caches.shadows);
        switch (render::paintBackdrop(cr, model, layer, backdrop, alpha, *m_caches.surfaces)) {
        case render::BackdropPass::none: break;
        case render::BackdropPass::reused: ++m_caches.blursReused; break;
        case render::BackdropPass::reduced: ++m_caches.blursReduced; [[fallthrough]];
        case render::BackdropPass::made: ++m_caches.blursMade; break;
        }
        const CGRect bounds = layer.bounds();
        if (visible(layer.backgroundColor()) && !fillAroundCover(bounds, layer.cornerRadius(), layer.backgroundColor(), alpha)) {
            cairo_new_path(cr);
            render::appendPath(cr, render::cornerShape(bounds, layer.cornerRadius(), layer.cornerCurve()));
            CGCairoSetSourceColor(cr, layer.backgroundColor(), alpha);
            cairo_fill(cr);
        }

        const ClipState unmasked = clipState();
        if (layer.masksToBounds()) {
            cairo_save(cr);
            cairo_new_path(cr);
            render::appendPath(cr, render::cornerShape(bounds, layer.cornerRadius(), layer.cornerCurve()));
            cairo_clip(cr);
            if (layer.cornerRadius() > 0)
                clipToCorners(bounds, layer.cornerRadius(), layer.cornerCurve());
            else
                clipTo(&bounds);
        }
        render::drawContents(cr, layer, alpha, knownClip());
        if (m_cover && &model == m_cover->layer)
            m_cover = nullptr; // drawn: what comes next shows over it
        if (auto gradient = dynamic_cast<const CAGradientLayer*>(&layer))
            drawGradient(cr, *gradient, alpha);
        if (auto shape = dynamic_cast<const CAShapeLayer*>(&layer))
            drawShape(cr, *shape, alpha);
        for (const CALayer* sub : drawingOrder(model))
            draw(*sub, Place::sublayer);
        if (layer.masksToBounds()) {
            cairo_restore(cr);
            restoreClip(unmasked);
        }

        if (layer.borderWidth() > 0 && visible(layer.borderColor())) {
            cairo_new_path(cr);
            render::appendPath(cr, render::borderRing(bounds, layer.cornerRadius(), layer.cornerCurve(), layer.borderWidth()));
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            CGCairoSetSourceColor(cr, layer.borderColor(), alpha);
            cairo_fill(cr);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        }

        if (mask) {
            cairo_pattern_t* content = cairo_pop_group(cr);
            cairo_push_group(cr);
            draw(*mask, Place::sublayer);
            cairo_pattern_t* cut = cairo_pop_group(cr);
            if (opacity < 1)
                cairo_push_group(cr);
            cairo_set_source(cr, content);
            cairo_mask(cr, cut);
            if (opacity < 1) {
                cairo_pop_group_to_source(cr);
                cairo_paint_with_alpha(cr, opacity);
            }
            cairo_pattern_destroy(cut);
            cairo_pattern_destroy(content);
        } else if (group) {
            cairo_pop_group_to_source(cr);
            // The group was drawn under the clip already: composited through it again, its
            // edges would be cut twice (and a curved clip rasterised once more).
            cairo_reset_clip(cr);
            cairo_paint_with_alpha(cr, opacity);
        }
        cairo_restore(cr);
    }

    // A subtree that looked the same in the last render is drawn from a picture of it at device
    // pixels, made now or kept from before; the picture is valid while the subtree's newest
    // change, its layer count and its place within a device pixel stay the same. Whole-pixel
    // moves (a scroll) reuse it. Returns false when the layer is drawn the ordinary way.
    bool drawFromCache(const CALayer& model, const CALayer& layer, double opacity)
    {
        if (!worthCaching(model, layer))
            return false;
        Stability stability;
        if (!stableSubtree(model, stability))
            return false;
        cairo_t* cr = m_cr;
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        if (m.xy != 0 || m.yx != 0 || !(m.xx > 0) || !(m.yy > 0))
            return false;
        cairo_surface_t* target = cairo_get_group_target(cr);
        if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE)
            return false;
        double ox, oy;
        cairo_surface_get_device_offset(target, &ox, &oy);
        const CGRect extent = visualExtent(model, layer);
        const double left = m.xx * extent.origin.x + m.x0 + ox, top = m.yy * extent.origin.y + m.y0 + oy;
        const double right = left + m.xx * extent.size.width, bottom = top + m.yy * extent.size.height;
        if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) || !std::isfinite(bottom))
            return false;
        const double x0 = std::floor(left), y0 = std::floor(top);
        const double width = std::ceil(right) - x0, height = std::ceil(bottom) - y0;
        // Small pictures are not worth the bookkeeping, very large ones not the memory.
        if (width * height < 256 || width * height > 4.0e6 || width > 8192 || height > 8192)
            return false;
        cairo_matrix_t local = m;
        local.x0 += ox - x0;
        local.y0 += oy - y0;
        // The place within a pixel to 1/1024 of one: a move by whole pixels computed in floating
        // point lands on the same key.
        local.x0 = std::round(local.x0 * 1024) / 1024;
        local.y0 = std::round(local.y0 * 1024) / 1024;
        render::Digest key;
        key.add(stability.stamp);
        key.add(stability.count);
        for (double v : { local.xx, local.yy, local.x0, local.y0, width, height })
            key.add(v);

        render::CachedSurface found = render::findSurface(*m_caches.surfaces, model, render::CacheSlot::subtree, key.value);
        cairo_surface_t* picture = found.surface;
        if (picture) {
            ++m_caches.subtreesReused;
        } else {
            {
                std::lock_guard guard(m_caches.seenLock);
                auto [it, added] = m_caches.seen.try_emplace(&model, key.value);
                if (added || it->second != key.value) {
                    it->second = key.value;
                    if (m_caches.seen.size() > 8192)
                        m_caches.seen.clear();
                    return false; // new or changed since the last render: not yet
                }
            }
            picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width), int(height));
            cairo_t* c = cairo_create(picture);
            cairo_set_matrix(c, &local);
            Painter(c, m_caches, nullptr, false).draw(model, Place::cached);
            cairo_destroy(c);
            cairo_surface_flush(picture);
            render::storeSurface(*m_caches.surfaces, model, render::CacheSlot::subtree, key.value, picture);
            ++m_caches.subtreesMade;
        }
        cairo_save(cr);
        cairo_identity_matrix(cr);
        if (CGRectContainsRect(m_open, CGRectMake(x0 - ox, y0 - oy, width, height))) {
            // Only the caller's whole-pixel clip bears on the picture: a curve around it need
            // not be rasterised for it.
            cairo_reset_clip(cr);
            cairo_new_path(cr);
            for (std::size_t i = 0; i < m_callerClip; ++i)
                cairo_rectangle(cr, m_clip[i].origin.x, m_clip[i].origin.y, m_clip[i].size.width, m_clip[i].size.height);
            cairo_clip(cr);
        }
        cairo_set_source_surface(cr, picture, x0 - ox, y0 - oy);
        if (opacity < 1)
            cairo_paint_with_alpha(cr, opacity);
        else
            cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(picture);
        return true;
    }

    cairo_t* m_cr;
    CARenderer::Caches& m_caches;
    const CARenderer::SkipLayer* m_skip;
    bool m_caching;
    std::vector<CGRect> m_clip;
    std::size_t m_clipBegin = 0;
    bool m_clipKnown = false;
    std::size_t m_callerClip = 0;
    CGRect m_open = CGRectNull;
    render::DeviceClip m_deviceClip;
    const CARenderer::Cover* m_cover;
};

} // namespace

CARenderer::CARenderer()
    : m_caches(new Caches)
{
}

CARenderer::~CARenderer() { delete m_caches; }

CARenderer& CARenderer::shared()
{
    static CARenderer* renderer = new CARenderer; // lives for the process: images may render at exit
    return *renderer;
}

void CARenderer::render(const CALayer& layer, const CGContextRef& context) { render(layer, context, nullptr); }

void CARenderer::render(const CALayer& layer, const CGContextRef& context, const SkipLayer* skip, const Cover* cover)
{
    cairo_t* cr = CGContextGetCairo(context);
    if (!cr)
        return;
    // The context's current path is the caller's; the layer tree draws with paths of its own.
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_save(cr);
    cairo_new_path(cr);
    Painter(cr, *m_caches, skip, true, cover).draw(layer, Place::root);
    cairo_restore(cr);
    cairo_new_path(cr);
    if (path->status == CAIRO_STATUS_SUCCESS)
        cairo_append_path(cr, path);
    cairo_path_destroy(path);
}

CGImageRef CARenderer::renderImage(const CALayer& layer, CGSize size, double scale, const CGColor& background)
{
    if (!(scale > 0))
        return nullptr;
    double w = std::ceil(std::abs(size.width) * scale - 1e-9), h = std::ceil(std::abs(size.height) * scale - 1e-9);
    if (!(w >= 1 && h >= 1) || w > 32768 || h > 32768)
        return nullptr;
    std::size_t width = std::size_t(w), height = std::size_t(h);
    // Drawn straight into the image's own buffer, which the image then takes: no copy.
    std::vector<std::uint8_t> pixels(4 * width * height);
    {
        CGContextRef context = CGBitmapContextCreate(pixels.data(), width, height, 8, 4 * width,
            CGColorSpaceCreateDeviceRGB(), kCGImageAlphaPremultipliedLast);
        if (!context)
            return nullptr;
        if (visible(background)) {
            CGContextSetFillColorWithColor(context, background);
            CGContextFillRect(context, CGRectMake(0, 0, w, h));
        }
        CGContextScaleCTM(context, scale, scale);
        render(layer, context);
    }
    return CGImage::create(width, height, std::move(pixels));
}

void CARenderer::clearCaches()
{
    render::clearShadowCache(*m_caches->shadows);
    render::clearSurfaceCache(*m_caches->surfaces);
    std::lock_guard guard(m_caches->seenLock);
    m_caches->seen.clear();
}

CARenderer::Statistics CARenderer::statistics() const
{
    return { m_caches->blursMade.load(), m_caches->blursReused.load(), m_caches->blursReduced.load(),
        m_caches->subtreesMade.load(), m_caches->subtreesReused.load(), render::surfaceCacheBytes(*m_caches->surfaces) };
}

std::size_t CARenderer::cachedShadowCount() const { return render::shadowCacheSize(*m_caches->shadows); }

void CALayer::renderInContext(const CGContextRef& context) const { CARenderer::shared().render(*this, context); }
