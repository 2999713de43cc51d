#include <CoreGraphics/CGContext.h>
#include <CoreGraphics/private/CGContextCairo.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <new>

#include <sys/mman.h>
#include <vector>

// The context's bytes are R, G, B, A; Cairo's ARGB32 is a native-endian word, which on a
// little-endian machine is B, G, R, A in memory. Reading our bytes as ARGB32 therefore only
// exchanges red and blue, which the colour setters undo. A big-endian host would need a
// different scheme.
static_assert(std::endian::native == std::endian::little, "CoreGraphics over Cairo assumes a little-endian host");

namespace {

struct GState {
    CGColor fill { 0, 0, 0, 1 };
    CGColor stroke { 0, 0, 0, 1 };
    double alpha = 1;
    CGBlendMode blend = CGBlendMode::normal;
    cairo_filter_t filter = CAIRO_FILTER_GOOD;
};

cairo_operator_t cairoOperator(CGBlendMode mode)
{
    switch (mode) {
    case CGBlendMode::normal: return CAIRO_OPERATOR_OVER;
    case CGBlendMode::multiply: return CAIRO_OPERATOR_MULTIPLY;
    case CGBlendMode::screen: return CAIRO_OPERATOR_SCREEN;
    case CGBlendMode::overlay: return CAIRO_OPERATOR_OVERLAY;
    case CGBlendMode::darken: return CAIRO_OPERATOR_DARKEN;
    case CGBlendMode::lighten: return CAIRO_OPERATOR_LIGHTEN;
    case CGBlendMode::colorDodge: return CAIRO_OPERATOR_COLOR_DODGE;
    case CGBlendMode::colorBurn: return CAIRO_OPERATOR_COLOR_BURN;
    case CGBlendMode::softLight: return CAIRO_OPERATOR_SOFT_LIGHT;
    case CGBlendMode::hardLight: return CAIRO_OPERATOR_HARD_LIGHT;
    case CGBlendMode::difference: return CAIRO_OPERATOR_DIFFERENCE;
    case CGBlendMode::exclusion: return CAIRO_OPERATOR_EXCLUSION;
    case CGBlendMode::clear: return CAIRO_OPERATOR_CLEAR;
    case CGBlendMode::copy: return CAIRO_OPERATOR_SOURCE;
    case CGBlendMode::sourceIn: return CAIRO_OPERATOR_IN;
    case CGBlendMode::sourceOut: return CAIRO_OPERATOR_OUT;
    case CGBlendMode::sourceAtop: return CAIRO_OPERATOR_ATOP;
    case CGBlendMode::destinationOver: return CAIRO_OPERATOR_DEST_OVER;
    case CGBlendMode::destinationIn: return CAIRO_OPERATOR_DEST_IN;
    case CGBlendMode::destinationOut: return CAIRO_OPERATOR_DEST_OUT;
    case CGBlendMode::destinationAtop: return CAIRO_OPERATOR_DEST_ATOP;
    case CGBlendMode::XOR: return CAIRO_OPERATOR_XOR;
    case CGBlendMode::plusLighter: return CAIRO_OPERATOR_ADD;
    }
    return CAIRO_OPERATOR_OVER;
}

double clamp01(double v) { return std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0); }

} // namespace

struct CGContext::Impl {
    std::size_t width = 0, height = 0, bytesPerRow = 0;
    std::uint32_t bitmapInfo = 0;
    // The context's own bytes (null when drawing into the caller's). An image made from the
    // context may take them over rather than copy them; the context then moves to a copy of its
    // own before it changes anything (see ownBytes).
    std::shared_ptr<std::uint8_t> owned;
    std::uint8_t* data = nullptr;
    // The context's own buffer, untouched since it was made: nothing has drawn into it and nobody
    // else was handed a way to write into it. It reads as transparent black, though its bytes are
    // only zeroed (`unzeroed` cleared) when something first draws or reads.
    bool blank = false;
    bool unzeroed = false;

    // Before anything reads or draws the bytes.
    void zeroIfNeeded()
    {
        if (!unzeroed)
            return;
        std::fill_n(data, bytesPerRow * height, std::uint8_t(0));
        unzeroed = false;
    }
    // Before anything writes the bytes (drawing, clearing, handing out the pointer) or changes
    // the Cairo state: an image still holding them must not see the change.
    void ownBytes();
    // Before anything draws (or may draw) into the bytes.
    void willDraw()
    {
        ownBytes();
        zeroIfNeeded();
        blank = false;
    }
    cairo_surface_t* surface = nullptr;
    cairo_t* context = nullptr;
    // The Cairo context, for any use but making an image: the bytes are the context's own then.
    cairo_t* cairo()
    {
        ownBytes();
        return context;
    }
    GState state;
    std::vector<GState> saved;

    ~Impl()
    {
        if (context)
            cairo_destroy(context);
        if (surface)
            cairo_surface_destroy(surface);
    }

    void setSource(const CGColor& color) { CGCairoSetSourceColor(cairo(), color, state.alpha); }

    // Fills and strokes of rectangles and ellipses leave the caller's current path alone.
    template<class Draw>
    void withOwnPath(Draw draw)
    {
        cairo_t* cr = cairo();
        cairo_path_t* path = cairo_copy_path(cr);
        cairo_new_path(cr);
        draw();
        cairo_new_path(cr);
        if (path->status == CAIRO_STATUS_SUCCESS)
            cairo_append_path(cr, path);
        cairo_path_destroy(path);
    }

    // Filling or clearing a blank context with nothing (a clear colour copied, say) leaves it
    // blank; its bytes need not even be zeroed.
    bool leavesBlank(const CGColor& color) const
    {
        if (!blank)
            return false;
        return state.blend == CGBlendMode::clear
            || ((state.blend == CGBlendMode::normal || state.blend == CGBlendMode::copy) && (color.alpha <= 0 || state.alpha <= 0));
    }

    void fill(bool evenOdd, bool preserve)
    {
        if (leavesBlank(state.fill)) {
            if (!preserve)
                cairo_new_path(cairo());
            return;
        }
        willDraw();
        cairo_t* cr = context;
        setSource(state.fill);
        cairo_set_fill_rule(cr, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        preserve ? cairo_fill_preserve(cr) : cairo_fill(cr);
    }

    void stroke()
    {
        willDraw();
        setSource(state.stroke);
        cairo_stroke(context);
    }

    // An image drawn over the whole of a blank context, pixel for pixel, in the context's own
    // format, with nothing that could change a byte (normal or copy blend, full alpha, no clip):
    // compositing it over transparent black gives exactly its bytes, so they are copied.
    bool copyOntoBlank(const CGRect& rect, const CGImage& image)
    {
        if (!blank || state.alpha != 1 || (state.blend != CGBlendMode::normal && state.blend != CGBlendMode::copy))
            return false;
        if ((bitmapInfo & kCGBitmapAlphaInfoMask) != kCGImageAlphaPremultipliedLast
            || image.alphaInfo() != CGImageAlphaInfo::PremultipliedLast || image.width() != width
            || image.height() != height)
            return false;
        cairo_matrix_t m;
        cairo_get_matrix(context, &m);
        auto near = [](double a, double b) { return std::abs(a - b) < 1e-9; };
        if (m.xy != 0 || m.yx != 0 || !near(m.x0 + m.xx * rect.origin.x, 0) || !near(m.y0 + m.yy * rect.origin.y, 0)
            || !near(m.xx * rect.size.width, double(width)) || !near(m.yy * rect.size.height, double(height)))
            return false;
        if (!clipCoversSurface())
            return false;
        ownBytes();
        for (std::size_t y = 0; y < height; ++y)
            std::copy_n(image.row(y), 4 * width, data + bytesPerRow * y);
        cairo_surface_mark_dirty(surface);
        blank = unzeroed = false;
        return true;
    }

    bool clipCoversSurface()
    {
        cairo_t* cr = context;
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
        cairo_restore(cr);
        bool covers = list->status == CAIRO_STATUS_SUCCESS && list->num_rectangles == 1
            && list->rectangles[0].x <= 0 && list->rectangles[0].y <= 0
            && list->rectangles[0].x + list->rectangles[0].width >= double(width)
            && list->rectangles[0].y + list->rectangles[0].height >= double(height);
        cairo_rectangle_list_destroy(list);
        return covers;
    }

    // Whether the Cairo state can be rebuilt on another surface: no saved states, and a clip
    // made of rectangles.
    bool stateCanMove()
    {
        if (!saved.empty())
            return false;
        cairo_save(context);
        cairo_identity_matrix(context);
        cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(context);
        cairo_restore(context);
        bool rectangles = list->status == CAIRO_STATUS_SUCCESS;
        cairo_rectangle_list_destroy(list);
        return rectangles;
    }
};

namespace {

// Blocks this large are mapped on their own, as fresh zero pages (so they need no zeroing pass),
// in huge pages where the system allows: a 50 MB image then costs tens of page faults, not
// thousands. Smaller blocks come from the heap and are zeroed when first needed.
constexpr std::size_t mappedBlock = std::size_t(32) << 20;

std::shared_ptr<std::uint8_t> allocateBlock(std::size_t bytes, bool& zeroed)
{
    zeroed = bytes >= mappedBlock;
    if (zeroed) {
        void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED)
            throw std::bad_alloc();
        madvise(block, bytes, MADV_HUGEPAGE); // advice only: without it the pages are small
        return std::shared_ptr<std::uint8_t>(static_cast<std::uint8_t*>(block), [bytes](std::uint8_t* p) { munmap(p, bytes); });
    }
    void* block = std::malloc(bytes);
    if (!block)
        throw std::bad_alloc();
    return std::shared_ptr<std::uint8_t>(static_cast<std::uint8_t*>(block), [](std::uint8_t* p) { std::free(p); });
}

// The transform, clip, path and drawing settings of `from`, given to a fresh `to`.
void moveCairoState(cairo_t* from, cairo_t* to)
{
    cairo_save(from);
    cairo_identity_matrix(from);
    cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(from);
    cairo_restore(from);
    for (int i = 0; i < clip->num_rectangles; ++i) {
        const cairo_rectangle_t& r = clip->rectangles[i];
        cairo_rectangle(to, r.x, r.y, r.width, r.height);
    }
    cairo_clip(to);
    cairo_rectangle_list_destroy(clip);

    cairo_matrix_t m;
    cairo_get_matrix(from, &m);
    cairo_set_matrix(to, &m);
    cairo_path_t* path = cairo_copy_path(from);
    if (path->status == CAIRO_STATUS_SUCCESS)
        cairo_append_path(to, path);
    cairo_path_destroy(path);
    cairo_set_operator(to, cairo_get_operator(from));
    cairo_set_antialias(to, cairo_get_antialias(from));
    cairo_set_fill_rule(to, cairo_get_fill_rule(from));
    cairo_set_tolerance(to, cairo_get_tolerance(from));
    cairo_set_line_width(to, cairo_get_line_width(from));
    cairo_set_line_cap(to, cairo_get_line_cap(from));
    cairo_set_line_join(to, cairo_get_line_join(from));
    cairo_set_miter_limit(to, cairo_get_miter_limit(from));
    std::vector<double> dashes(std::size_t(cairo_get_dash_count(from)));
    double offset = 0;
    if (!dashes.empty())
        cairo_get_dash(from, dashes.data(), &offset);
    cairo_set_dash(to, dashes.data(), int(dashes.size()), offset);
}

} // namespace

void CGContext::Impl::ownBytes()
{
    if (!owned || owned.use_count() == 1)
        return;
    // An image holds the bytes. Nothing has touched the Cairo state since it was made (every use
    // comes through here), and it was movable then (createImage checks), so the context carries
    // on in a copy with the same state.
    const std::size_t size = bytesPerRow * height;
    bool zeroed = false;
    auto copy = allocateBlock(size, zeroed);
    std::copy_n(data, size, copy.get());
    cairo_surface_t* moved = cairo_image_surface_create_for_data(copy.get(), cairo_image_surface_get_format(surface),
        int(width), int(height), int(bytesPerRow));
    cairo_t* movedContext = cairo_create(moved);
    moveCairoState(context, movedContext);
    cairo_destroy(context);
    cairo_surface_destroy(surface);
    surface = moved;
    context = movedContext;
    owned = std::move(copy);
    data = owned.get();
}

CGContextRef CGBitmapContextCreate(void* data, std::size_t width, std::size_t height, std::size_t bitsPerComponent,
    std::size_t bytesPerRow, CGColorSpaceRef, std::uint32_t bitmapInfo)
{
    return CGContext::createBitmap(data, width, height, bitsPerComponent, bytesPerRow, bitmapInfo);
}

std::shared_ptr<CGContext> CGContext::createBitmap(void* data, std::size_t width, std::size_t height,
    std::size_t bitsPerComponent, std::size_t bytesPerRow, std::uint32_t bitmapInfo)
{
    if (width == 0 || height == 0 || bitsPerComponent != 8)
        return nullptr;
    // Cairo addresses rows with an int stride.
    if (width > (1u << 15) || height > (1u << 15))
        return nullptr;
    if (bytesPerRow == 0)
        bytesPerRow = 4 * width;
    if (bytesPerRow < 4 * width || bytesPerRow % 4 != 0)
        return nullptr;
    std::uint32_t alpha = bitmapInfo & kCGBitmapAlphaInfoMask;
    std::uint32_t order = bitmapInfo & kCGBitmapByteOrderMask;
    if (alpha != kCGImageAlphaPremultipliedLast && alpha != kCGImageAlphaNoneSkipLast)
        return nullptr;
    if (order != kCGBitmapByteOrderDefault && order != kCGBitmapByteOrder32Big)
        return nullptr;

    auto impl = std::make_unique<Impl>();
    impl->width = width;
    impl->height = height;
    impl->bytesPerRow = bytesPerRow;
    impl->bitmapInfo = bitmapInfo;
    if (data) {
        impl->data = static_cast<std::uint8_t*>(data);
    } else {
        bool zeroed = false;
        impl->owned = allocateBlock(bytesPerRow * height, zeroed);
        impl->data = impl->owned.get();
        impl->blank = true;
        impl->unzeroed = !zeroed;
    }
    cairo_format_t format = alpha == kCGImageAlphaNoneSkipLast ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
    impl->surface = cairo_image_surface_create_for_data(impl->data, format, int(width), int(height), int(bytesPerRow));
    if (cairo_surface_status(impl->surface) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    impl->context = cairo_create(impl->surface);
    if (cairo_status(impl->context) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    return std::shared_ptr<CGContext>(new CGContext(std::move(impl)));
}

CGContext::CGContext(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{
}

CGContext::~CGContext() = default;

std::size_t CGContext::width() const { return m_impl->width; }
std::size_t CGContext::height() const { return m_impl->height; }
std::size_t CGContext::bytesPerRow() const { return m_impl->bytesPerRow; }
std::uint32_t CGContext::bitmapInfo() const { return m_impl->bitmapInfo; }

std::uint8_t* CGContext::data()
{
    cairo_surface_flush(m_impl->surface);
    m_impl->willDraw(); // the caller may write through the pointer
    return m_impl->data;
}

void CGContext::saveGState()
{
    m_impl->saved.push_back(m_impl->state);
    cairo_save(m_impl->cairo());
}

void CGContext::restoreGState()
{
    if (m_impl->saved.empty())
        return;
    // Cairo's restore would also drop the current path, which is not graphics state.
    cairo_path_t* path = cairo_copy_path(m_impl->cairo());
    m_impl->state = m_impl->saved.back();
    m_impl->saved.pop_back();
    cairo_restore(m_impl->cairo());
    cairo_new_path(m_impl->cairo());
    if (path->status == CAIRO_STATUS_SUCCESS)
        cairo_append_path(m_impl->cairo(), path);
    cairo_path_destroy(path);
}

void CGContext::translateCTM(CGFloat tx, CGFloat ty) { cairo_translate(m_impl->cairo(), tx, ty); }
void CGContext::scaleCTM(CGFloat sx, CGFloat sy)
{
    if (sx != 0 && sy != 0)
        cairo_scale(m_impl->cairo(), sx, sy);
}
void CGContext::rotateCTM(CGFloat angle) { cairo_rotate(m_impl->cairo(), angle); }

void CGContext::concatCTM(const CGAffineTransform& t)
{
    if (t.a * t.d - t.b * t.c == 0)
        return; // Cairo cannot hold a singular matrix; nothing drawn under it would show anyway
    cairo_matrix_t m { t.a, t.b, t.c, t.d, t.tx, t.ty };
    cairo_transform(m_impl->cairo(), &m);
}

CGAffineTransform CGContext::getCTM() const
{
    cairo_matrix_t m;
    cairo_get_matrix(m_impl->context, &m);
    return { m.xx, m.yx, m.xy, m.yy, m.x0, m.y0 };
}

void CGContext::beginPath() { cairo_new_path(m_impl->cairo()); }
void CGContext::moveTo(CGPoint p) { cairo_move_to(m_impl->cairo(), p.x, p.y); }
void CGContext::addLineTo(CGPoint p) { cairo_line_to(m_impl->cairo(), p.x, p.y); }

void CGContext::addCurveTo(CGPoint c1, CGPoint c2, CGPoint end)
{
    cairo_curve_to(m_impl->cairo(), c1.x, c1.y, c2.x, c2.y, end.x, end.y);
}

void CGContext::addQuadCurveTo(CGPoint control, CGPoint end)
{
    cairo_t* cr = m_impl->cairo();
    if (!cairo_has_current_point(cr))
        cairo_move_to(cr, control.x, control.y);
    double x0, y0;
    cairo_get_current_point(cr, &x0, &y0);
    cairo_curve_to(cr, x0 + 2.0 / 3 * (control.x - x0), y0 + 2.0 / 3 * (control.y - y0),
        end.x + 2.0 / 3 * (control.x - end.x), end.y + 2.0 / 3 * (control.y - end.y), end.x, end.y);
}

void CGContext::addArc(CGPoint center, CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise)
{
    // The same arc a path gets, so a context and a CGPath agree on direction and sweep.
    CGPath arc;
    arc.addArc(center, radius, startAngle, endAngle, clockwise);
    cairo_t* cr = m_impl->cairo();
    for (const CGPathElement& e : arc.elements()) {
        if (e.type == CGPathElementType::moveToPoint)
            cairo_has_current_point(cr) ? cairo_line_to(cr, e.points[0].x, e.points[0].y)
                                        : cairo_move_to(cr, e.points[0].x, e.points[0].y);
        else
            addCurveTo(e.points[0], e.points[1], e.points[2]);
    }
}

void CGContext::addRect(const CGRect& rect)
{
    if (CGRectIsNull(rect))
        return;
    CGRect r = CGRectStandardize(rect);
    cairo_rectangle(m_impl->cairo(), r.origin.x, r.origin.y, r.size.width, r.size.height);
}

void CGContext::addEllipseInRect(const CGRect& rect)
{
    CGPath path;
    path.addEllipseInRect(rect);
    addPath(path);
}

void CGContext::addPath(const CGPath& path)
{
    for (const CGPathElement& e : path.elements()) {
        switch (e.type) {
        case CGPathElementType::moveToPoint:
            moveTo(e.points[0]);
            break;
        case CGPathElementType::addLineToPoint:
            addLineTo(e.points[0]);
            break;
        case CGPathElementType::addQuadCurveToPoint:
            addQuadCurveTo(e.points[0], e.points[1]);
            break;
        case CGPathElementType::addCurveToPoint:
            addCurveTo(e.points[0], e.points[1], e.points[2]);
            break;
        case CGPathElementType::closeSubpath:
            closePath();
            break;
        }
    }
}

void CGContext::closePath() { cairo_close_path(m_impl->cairo()); }

bool CGContext::isPathEmpty() const
{
    cairo_path_t* path = cairo_copy_path(m_impl->context);
    bool empty = path->num_data == 0;
    cairo_path_destroy(path);
    return empty;
}

CGRect CGContext::pathBoundingBox() const
{
    if (isPathEmpty())
        return CGRectNull;
    double x1, y1, x2, y2;
    cairo_path_extents(m_impl->context, &x1, &y1, &x2, &y2);
    return CGRectMake(x1, y1, x2 - x1, y2 - y1);
}

void CGContext::setLineWidth(CGFloat width) { cairo_set_line_width(m_impl->cairo(), std::max(0.0, width)); }

void CGContext::setLineCap(CGLineCap cap)
{
    cairo_set_line_cap(m_impl->cairo(), cap == CGLineCap::round ? CAIRO_LINE_CAP_ROUND
            : cap == CGLineCap::square                     ? CAIRO_LINE_CAP_SQUARE
                                                           : CAIRO_LINE_CAP_BUTT);
}

void CGContext::setLineJoin(CGLineJoin join)
{
    cairo_set_line_join(m_impl->cairo(), join == CGLineJoin::round ? CAIRO_LINE_JOIN_ROUND
            : join == CGLineJoin::bevel                       ? CAIRO_LINE_JOIN_BEVEL
                                                              : CAIRO_LINE_JOIN_MITER);
}

void CGContext::setMiterLimit(CGFloat limit) { cairo_set_miter_limit(m_impl->cairo(), limit); }

void CGContext::setLineDash(CGFloat phase, const CGFloat* lengths, std::size_t count)
{
    if (!lengths || count == 0) {
        cairo_set_dash(m_impl->cairo(), nullptr, 0, 0);
        return;
    }
    std::vector<double> dashes(lengths, lengths + count);
    cairo_set_dash(m_impl->cairo(), dashes.data(), int(dashes.size()), phase);
    if (cairo_status(m_impl->cairo()) != CAIRO_STATUS_SUCCESS) // all-zero or negative lengths
        cairo_set_dash(m_impl->cairo(), nullptr, 0, 0);
}

void CGContext::setFillColor(const CGColor& color) { m_impl->state.fill = color; }
void CGContext::setStrokeColor(const CGColor& color) { m_impl->state.stroke = color; }
void CGContext::setAlpha(CGFloat alpha) { m_impl->state.alpha = clamp01(alpha); }

void CGContext::setBlendMode(CGBlendMode mode)
{
    m_impl->state.blend = mode;
    cairo_set_operator(m_impl->cairo(), cairoOperator(mode));
}

void CGContext::setShouldAntialias(bool antialias)
{
    cairo_set_antialias(m_impl->cairo(), antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

void CGContext::setInterpolationQuality(CGInterpolationQuality quality)
{
    switch (quality) {
    case CGInterpolationQuality::none: m_impl->state.filter = CAIRO_FILTER_NEAREST; break;
    case CGInterpolationQuality::low: m_impl->state.filter = CAIRO_FILTER_FAST; break;
    case CGInterpolationQuality::high: m_impl->state.filter = CAIRO_FILTER_BEST; break;
    default: m_impl->state.filter = CAIRO_FILTER_GOOD; break;
    }
}

void CGContext::drawPath(CGPathDrawingMode mode)
{
    switch (mode) {
    case CGPathDrawingMode::fill: m_impl->fill(false, false); break;
    case CGPathDrawingMode::eoFill: m_impl->fill(true, false); break;
    case CGPathDrawingMode::stroke: m_impl->stroke(); break;
    case CGPathDrawingMode::fillStroke:
        m_impl->fill(false, true);
        m_impl->stroke();
        break;
    case CGPathDrawingMode::eoFillStroke:
        m_impl->fill(true, true);
        m_impl->stroke();
        break;
    }
}

void CGContext::fillPath() { drawPath(CGPathDrawingMode::fill); }
void CGContext::eoFillPath() { drawPath(CGPathDrawingMode::eoFill); }
void CGContext::strokePath() { drawPath(CGPathDrawingMode::stroke); }

void CGContext::fillRect(const CGRect& rect)
{
    m_impl->withOwnPath([&] {
        addRect(rect);
        m_impl->fill(false, false);
    });
}

void CGContext::strokeRect(const CGRect& rect)
{
    m_impl->withOwnPath([&] {
        addRect(rect);
        m_impl->stroke();
    });
}

void CGContext::strokeRectWithWidth(const CGRect& rect, CGFloat width)
{
    cairo_t* cr = m_impl->cairo();
    double previous = cairo_get_line_width(cr);
    setLineWidth(width);
    strokeRect(rect);
    cairo_set_line_width(cr, previous);
}

void CGContext::fillEllipseInRect(const CGRect& rect)
{
    m_impl->withOwnPath([&] {
        addEllipseInRect(rect);
        m_impl->fill(false, false);
    });
}

void CGContext::strokeEllipseInRect(const CGRect& rect)
{
    m_impl->withOwnPath([&] {
        addEllipseInRect(rect);
        m_impl->stroke();
    });
}

void CGContext::clearRect(const CGRect& rect)
{
    if (m_impl->blank)
        return; // it reads as transparent already
    cairo_t* cr = m_impl->cairo();
    m_impl->withOwnPath([&] {
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        addRect(rect);
        cairo_fill(cr);
        cairo_restore(cr);
    });
}

void CGContext::clip()
{
    cairo_set_fill_rule(m_impl->cairo(), CAIRO_FILL_RULE_WINDING);
    cairo_clip(m_impl->cairo());
}

void CGContext::eoClip()
{
    cairo_set_fill_rule(m_impl->cairo(), CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(m_impl->cairo());
}

void CGContext::clipToRect(const CGRect& rect)
{
    m_impl->withOwnPath([&] {
        addRect(rect);
        clip();
    });
}

CGRect CGContext::getClipBoundingBox() const
{
    double x1, y1, x2, y2;
    cairo_clip_extents(m_impl->context, &x1, &y1, &x2, &y2);
    return CGRectMake(x1, y1, x2 - x1, y2 - y1);
}

void CGContext::drawImage(const CGRect& rect, const CGImageRef& image)
{
    if (!image || CGRectIsEmpty(rect))
        return;
    cairo_surface_t* source = CGImageGetCairoSurface(*image);
    if (!source)
        return;
    cairo_t* cr = m_impl->cairo();
    CGRect r = CGRectStandardize(rect);
    if (m_impl->copyOntoBlank(r, *image))
        return;
    m_impl->willDraw();
    m_impl->withOwnPath([&] {
        cairo_save(cr);
        cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
        cairo_clip(cr);
        cairo_translate(cr, r.origin.x, r.origin.y);
        cairo_scale(cr, r.size.width / double(image->width()), r.size.height / double(image->height()));
        cairo_set_source_surface(cr, source, 0, 0);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(cairo_get_source(cr), m_impl->state.filter);
        cairo_paint_with_alpha(cr, m_impl->state.alpha);
        cairo_restore(cr);
    });
}

CGImageRef CGContext::createImage()
{
    Impl& c = *m_impl;
    cairo_surface_flush(c.surface);
    c.zeroIfNeeded();
    const std::size_t w = c.width, h = c.height, rowBytes = 4 * w;
    bool opaque = (c.bitmapInfo & kCGBitmapAlphaInfoMask) == kCGImageAlphaNoneSkipLast;
    CGImageAlphaInfo alpha = opaque ? CGImageAlphaInfo::NoneSkipLast : CGImageAlphaInfo::PremultipliedLast;
    if (c.owned && c.stateCanMove()) {
        // The image takes the context's own bytes; the context copies them only if it is drawn
        // into again while the image lives (ownBytes). The fourth byte of an opaque context is
        // never read by it, so it is made 255 in place - unless an earlier image holds the
        // bytes already, which then did it.
        if (opaque && c.owned.use_count() == 1)
            for (std::size_t y = 0; y < h; ++y)
                for (std::uint8_t *p = c.data + c.bytesPerRow * y + 3, *end = p + rowBytes; p < end; p += 4)
                    *p = 255;
        auto bytes = std::make_shared<const CGImageBytes>(c.data, c.bytesPerRow * h, c.owned);
        return CGImage::create(w, h, c.bytesPerRow, std::move(bytes), alpha);
    }
    // Built from the rows themselves: one pass over the bytes, none to zero them first.
    std::vector<std::uint8_t> pixels;
    if (c.bytesPerRow == rowBytes) {
        pixels.assign(c.data, c.data + rowBytes * h);
    } else {
        pixels.reserve(rowBytes * h);
        for (std::size_t y = 0; y < h; ++y) {
            const std::uint8_t* src = c.data + c.bytesPerRow * y;
            pixels.insert(pixels.end(), src, src + rowBytes);
        }
    }
    if (opaque)
        for (std::size_t i = 3; i < pixels.size(); i += 4)
            pixels[i] = 255;
    return CGImage::create(w, h, std::move(pixels), alpha);
}

// --- The Cairo seam ---

cairo_t* CGContextGetCairo(const CGContextRef& context)
{
    if (!context)
        return nullptr;
    context->impl().willDraw(); // whoever holds the cairo_t may draw
    return context->impl().cairo();
}

void CGCairoSetSourceColor(cairo_t* cr, const CGColor& c, double alpha)
{
    cairo_set_source_rgba(cr, clamp01(c.blue), clamp01(c.green), clamp01(c.red), clamp01(c.alpha) * clamp01(alpha));
}

void CGCairoAddColorStop(cairo_pattern_t* pattern, double offset, const CGColor& c)
{
    cairo_pattern_add_color_stop_rgba(pattern, clamp01(offset), clamp01(c.blue), clamp01(c.green), clamp01(c.red),
        clamp01(c.alpha));
}

double CGContextGetAlpha(const CGContextRef& context) { return context ? context->impl().state.alpha : 1.0; }

cairo_operator_t CGContextGetCairoOperator(const CGContextRef& context)
{
    return context ? cairoOperator(context->impl().state.blend) : CAIRO_OPERATOR_OVER;
}

void CGContextDrawNativeCairo(const CGContextRef& context, const CGRect& userRect,
    const std::function<void(cairo_t*)>& draw)
{
    if (!context || CGRectIsEmpty(userRect))
        return;
    cairo_t* cr = CGContextGetCairo(context);
    // The device pixels the drawing may touch: the rectangle's box, inside the clip.
    CGRect device = CGRectApplyAffineTransform(userRect, context->getCTM());
    double cx1, cy1, cx2, cy2;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_clip_extents(cr, &cx1, &cy1, &cx2, &cy2);
    cairo_restore(cr);
    device = CGRectIntegral(CGRectIntersection(device, CGRectMake(cx1, cy1, cx2 - cx1, cy2 - cy1)));
    if (CGRectIsEmpty(device))
        return;
    int x = int(device.origin.x), y = int(device.origin.y);
    int w = int(device.size.width), h = int(device.size.height);

    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* s = cairo_create(scratch);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    m.x0 -= x;
    m.y0 -= y;
    cairo_set_matrix(s, &m);
    draw(s);
    cairo_destroy(s);
    cairo_surface_flush(scratch);
    unsigned char* p = cairo_image_surface_get_data(scratch);
    int stride = cairo_image_surface_get_stride(scratch);
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
            std::swap(p[row * stride + 4 * col], p[row * stride + 4 * col + 2]);
    cairo_surface_mark_dirty(scratch);

    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_operator(cr, CGContextGetCairoOperator(context));
    cairo_set_source_surface(cr, scratch, x, y);
    cairo_paint_with_alpha(cr, CGContextGetAlpha(context));
    cairo_restore(cr);
    cairo_surface_destroy(scratch);
}

namespace {

cairo_user_data_key_t pixelsKey;

} // namespace

cairo_surface_t* CGImageGetCairoSurface(const CGImage& image)
{
    auto backend = image.cachedBackend([&image]() -> std::shared_ptr<void> {
        cairo_format_t format = image.alphaInfo() == CGImageAlphaInfo::NoneSkipLast ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
        int w = int(image.width()), h = int(image.height());
        cairo_surface_t* surface = nullptr;
        if (image.bytesPerRow() % 4 == 0) {
            // Wrap the pixels as they are; the surface keeps them alive through its user data, so
            // a surface Cairo still references never reads freed memory.
            auto* keep = new CGImage::Bytes(image.pixels());
            surface = cairo_image_surface_create_for_data(const_cast<unsigned char*>(image.pixels()->data()), format, w,
                h, int(image.bytesPerRow()));
            cairo_surface_set_user_data(surface, &pixelsKey, keep, [](void* p) { delete static_cast<CGImage::Bytes*>(p); });
        } else {
            surface = cairo_image_surface_create(format, w, h);
            cairo_surface_flush(surface);
            unsigned char* dst = cairo_image_surface_get_data(surface);
            int stride = cairo_image_surface_get_stride(surface);
            for (int y = 0; y < h; ++y)
                std::copy_n(image.row(std::size_t(y)), 4 * std::size_t(w), dst + std::size_t(y) * std::size_t(stride));
            cairo_surface_mark_dirty(surface);
        }
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(surface);
            return nullptr;
        }
        return std::shared_ptr<void>(surface, [](void* s) { cairo_surface_destroy(static_cast<cairo_surface_t*>(s)); });
    });
    return static_cast<cairo_surface_t*>(backend.get());
}
