#include <QuartzCore/CARetainedFrame.h>

#include <QuartzCore/CALayer.h>
#include <QuartzCore/CALayerChanges.h>
#include <QuartzCore/CARenderer.h>
#include <QuartzCore/private/RenderSupport.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <iterator>
#include <unordered_map>

namespace {

// Device pixels, half-open; empty when x1 <= x0 or y1 <= y0.
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    bool operator==(const Box&) const = default;
    long area() const { return empty() ? 0 : long(x1 - x0) * long(y1 - y0); }
};

Box intersect(const Box& a, const Box& b)
{
    Box r { std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1) };
    // Disjoint inputs give inverted edges, so they collapse to the one default Box: x 0..10
    // against 20..30 would otherwise leave 20..10. That keeps == and contains() meaningful for
    // empty boxes.
    return r.empty() ? Box {} : r;
}

// An empty side is ignored, because a default Box would otherwise drag the union to the origin.
Box unite(const Box& a, const Box& b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    return { std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1) };
}

bool overlaps(const Box& a, const Box& b) { return !intersect(a, b).empty(); }
bool contains(const Box& outer, const Box& inner) { return inner.empty() || intersect(outer, inner) == inner; }

// The whole pixels touched by `rect` (layer space) under `m` (layer to device).
Box deviceBox(const CGAffineTransform& m, const CGRect& rect)
{
    CGRect r = CGRectApplyAffineTransform(rect, m);
    if (CGRectIsNull(r) || !std::isfinite(r.origin.x) || !std::isfinite(r.origin.y) || !std::isfinite(r.size.width)
        || !std::isfinite(r.size.height))
        return {};
    // Converting a double outside int's range is undefined, so edges are limited to ±1e8 first.
    auto clampInt = [](double v) { return int(std::clamp(v, -1e8, 1e8)); };
    // Rounds outwards so partly covered pixels count: an x of 1.2 with width 3 ends at 4.2 and
    // gives 1..5.
    return { clampInt(std::floor(r.origin.x)), clampInt(std::floor(r.origin.y)),
        clampInt(std::ceil(r.origin.x + r.size.width)), clampInt(std::ceil(r.origin.y + r.size.height)) };
}

bool sameTransform(const CGAffineTransform& a, const CGAffineTransform& b)
{
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
}

struct Record {
    std::uint64_t stamp = 0;
    std::uint64_t frame = 0;   // the update that last saw the layer visible
    Box box;                   // its own pixels (clipped by its ancestors)
    Box subtree;               // its own and its visible sublayers' pixels
    CGAffineTransform toDevice {};
    Box clip;
    double opacity = 1;        // product of its and its ancestors' opacities
    std::uint32_t order = 0;   // when it is drawn, in tree order
    std::uint32_t end = 0;     // the order after its last descendant
};

// A layer whose picture will hide whole pixels of the frame once drawn.
struct Cover {
    const CALayer* layer = nullptr;
    Box box;
    std::uint32_t order = 0;
};

// The whole device pixels a layer that lays an opaque picture over all of its bounds hides:
// an opaque camera picture filling square bounds it clips to, landing one picture pixel per
// device pixel at full opacity (the renderer then lays it straight in). Empty otherwise.
Box coveredPixels(const CALayer& layer, const CGAffineTransform& toDevice, double opacity)
{
    const CGImageRef& image = layer.contents();
    if (!layer.drawsContentsPlaced() || !image || image->alphaInfo() != CGImageAlphaInfo::NoneSkipLast
        || image->width() < 16 || image->height() < 16 || !layer.masksToBounds() || layer.cornerRadius() > 0
        || opacity < 1 || layer.mask() || toDevice.b != 0 || toDevice.c != 0 || toDevice.a != toDevice.d || !(toDevice.a > 0))
        return {};
    const CGRect bounds = layer.bounds();
    render::ContentsPlacement placement;
    const double slack = 1e-9 * std::max(bounds.size.width, bounds.size.height);
    if (!render::placeContents(layer, placement) || !CGRectContainsRect(CGRectInset(placement.dest, -slack, -slack), bounds))
        return {};
    const CGPoint corner = CGPointApplyAffineTransform(bounds.origin, toDevice);
    if (std::abs(corner.x - std::round(corner.x)) > 1e-6 || std::abs(corner.y - std::round(corner.y)) > 1e-6)
        return {};
    const CGRect d = CGRectApplyAffineTransform(bounds, toDevice);
    if (!(std::abs(CGRectGetMaxX(d)) < 1e8 && std::abs(CGRectGetMaxY(d)) < 1e8))
        return {};
    Box inner { int(std::round(corner.x)), int(std::round(corner.y)), int(std::floor(CGRectGetMaxX(d) + 1e-6)),
        int(std::floor(CGRectGetMaxY(d) + 1e-6)) };
    return inner.empty() ? Box {} : inner;
}

} // namespace

struct CARetainedFrame::State {
    std::vector<std::uint8_t> pixels;
    CGContextRef context;
    std::size_t width = 0, height = 0;
    double scale = 0;
    bool full = true;
    std::uint64_t frame = 0;
    std::uint64_t seenStamp = 0;
    bool animating = false;
    std::unordered_map<const CALayer*, Record> records;
    std::vector<Box> damage;
    std::vector<Box> blurred;
    std::uint32_t order = 0;
    std::uint32_t firstBlur = UINT32_MAX; // the order of the first layer that blurs its backdrop
    bool zOrdered = false;                // some sublayers are drawn out of tree order
    Cover cover;
    std::vector<PixelRect> result;
    std::size_t visited = 0, drawn = 0;

    Box surface() const { return { 0, 0, int(width), int(height) }; }

    // Clips the box to the surface and drops it if a single existing rectangle already covers it.
    // Merging only ever enlarges rectangles, so whatever was inside one stays inside one.
    void addDamage(Box box)
    {
        box = intersect(box, surface());
        if (box.empty())
            return;
        for (const Box& d : damage)
            if (contains(d, box))
                return;
        // Fold overlapping rectangles whose union wastes little; many small rectangles become
        // their bounding box (clipping to hundreds of rectangles costs more than it saves).
        for (bool merged = true; merged;) {
            merged = false;
            for (std::size_t i = 0; i < damage.size(); ++i) {
                Box u = unite(damage[i], box);
                // Merges when the union is at most 1.25 times the summed areas. Two 10x10 boxes
                // shifted by 2 unite to 120 against 200 and merge; a 100x10 and a 10x100 bar
                // sharing a corner unite to 10000 against 2000 and stay apart.
                if (overlaps(damage[i], box) && u.area() * 4 <= (damage[i].area() + box.area()) * 5) {
                    box = u;
                    damage.erase(damage.begin() + std::ptrdiff_t(i));
                    merged = true;
                    // The scan restarts because the grown box may now overlap entries already
                    // passed; each merge removes one entry, so it ends.
                    break;
                }
            }
        }
        damage.push_back(box);
        if (damage.size() > 16) {
            Box all;
            for (const Box& d : damage)
                all = unite(all, d);
            damage.assign(1, all);
        }
    }

    bool damaged(const Box& box) const
    {
        for (const Box& d : damage)
            if (overlaps(d, box))
                return true;
        return false;
    }

    // `plain`: no ancestor clips or masks what the layer draws.
    Box walk(const CALayer& model, const CGAffineTransform& parent, const Box& clip, double parentOpacity, bool forced,
        bool root, bool plain)
    {
        Ref<CALayer> copy = model.hasAnimations() ? model.presentationLayer() : nullptr;
        const CALayer& layer = copy ? *copy : model;
        const double opacity = std::clamp(double(layer.opacity()), 0.0, 1.0);
        if (layer.isHidden() || opacity <= 0)
            return {};
        CGAffineTransform toDevice = root
            ? CGAffineTransformConcat(CGAffineTransformMakeTranslation(-layer.bounds().origin.x, -layer.bounds().origin.y), parent)
            : CGAffineTransformConcat(layer.transformToSuperlayer(), parent);
        const double det = toDevice.a * toDevice.d - toDevice.b * toDevice.c;
        if (det == 0 || !std::isfinite(det))
            return {};
        ++visited;
        animating = animating || model.hasAnimations();
        const Box own = intersect(deviceBox(toDevice, render::ownExtent(layer)), clip);
        const double inherited = parentOpacity * opacity;

        auto [it, added] = records.try_emplace(&model);
        Record& record = it->second;
        const bool changed = forced || added || record.stamp != model.changeStamp() || model.hasAnimations()
            || !(record.box == own) || !sameTransform(record.toDevice, toDevice) || !(record.clip == clip)
            || record.opacity != inherited;
        if (changed) {
            if (!added)
                addDamage(record.box);
            addDamage(own);
        }
        record.stamp = model.changeStamp();
        record.frame = frame;
        record.box = own;
        record.toDevice = toDevice;
        record.clip = clip;
        record.opacity = inherited;
        record.order = order++;
        if (layer.backdropBlurRadius() > 0) {
            blurred.push_back(own);
            firstBlur = std::min(firstBlur, record.order);
        }
        if (plain) {
            const Box covered = intersect(coveredPixels(layer, toDevice, inherited), surface());
            if (covered.area() > cover.box.area())
                cover = { &model, covered, record.order };
        }

        Box childClip = layer.masksToBounds() ? intersect(clip, deviceBox(toDevice, layer.bounds())) : clip;
        // What a mask lets through changes with it, wherever the masked sublayers lie.
        const bool forceChildren = changed && model.mask();
        Box subtree = own;
        const bool plainChildren = plain && !layer.masksToBounds() && !model.mask();
        for (const Ref<CALayer>& sub : model.sublayers()) {
            zOrdered = zOrdered || sub->zPosition() != 0;
            subtree = unite(subtree, walk(*sub, toDevice, childClip, inherited, forceChildren, false, plainChildren));
        }
        record.subtree = subtree; // node references survive rehashing
        record.end = order;
        return subtree;
    }
};

CARetainedFrame::CARetainedFrame()
    : m_state(std::make_unique<State>())
{
}

CARetainedFrame::~CARetainedFrame() = default;

void CARetainedFrame::invalidate() { m_state->full = true; }

const std::vector<CARetainedFrame::PixelRect>& CARetainedFrame::update(const CALayer& root, CGSize size, double scale)
{
    State& s = *m_state;
    s.result.clear();
    s.visited = s.drawn = 0;
    if (!(scale > 0))
        return s.result;
    const double w = std::ceil(std::abs(size.width) * scale - 1e-9), h = std::ceil(std::abs(size.height) * scale - 1e-9);
    if (!(w >= 1 && h >= 1) || w > 32768 || h > 32768)
        return s.result;
    if (std::size_t(w) != s.width || std::size_t(h) != s.height || scale != s.scale || !s.context) {
        s.width = std::size_t(w);
        s.height = std::size_t(h);
        s.scale = scale;
        s.pixels.assign(4 * s.width * s.height, 0);
        s.context = CGBitmapContextCreate(s.pixels.data(), s.width, s.height, 8, 4 * s.width,
            CGColorSpaceCreateDeviceRGB(), kCGImageAlphaPremultipliedLast);
        s.records.clear();
        s.full = true;
    }
    if (!s.context)
        return s.result;

    // Nothing anywhere changed since the last update and nothing animates: no walk at all.
    const std::uint64_t stamp = CALayerChanges::latestStamp();
    if (!s.full && stamp == s.seenStamp && !s.animating)
        return s.result;
    s.seenStamp = stamp;
    ++s.frame;
    s.damage.clear();
    s.blurred.clear();
    s.animating = false;
    s.order = 0;
    s.firstBlur = UINT32_MAX;
    s.zOrdered = false;
    s.cover = {};
    if (s.full)
        s.damage.push_back(s.surface());
    s.walk(root, CGAffineTransformMakeScale(scale, scale), s.surface(), 1, false, true, true);
    for (auto it = s.records.begin(); it != s.records.end();) {
        if (it->second.frame != s.frame) {
            s.addDamage(it->second.box); // gone, hidden or transparent now
            it = s.records.erase(it);
        } else {
            ++it;
        }
    }
    // A blur reads every pixel under it: damage inside it redraws all of it.
    for (bool grown = true; grown;) {
        grown = false;
        for (const Box& blur : s.blurred) {
            if (!s.damaged(blur))
                continue;
            bool covered = false;
            for (const Box& d : s.damage)
                covered = covered || contains(d, blur);
            if (!covered) {
                s.addDamage(blur);
                grown = true;
            }
        }
    }
    s.full = false;
    if (s.damage.empty())
        return s.result;

    // What an opaque picture will hide needs no clearing and nothing drawn before it there
    // (unless something before it reads what lies behind it, or the tree is not drawn in order).
    const bool covering = s.cover.layer && !s.zOrdered && s.firstBlur > s.cover.order;
    const Box cover = covering ? s.cover.box : Box {};
    cairo_t* cr = CGContextGetCairo(s.context);
    // The damage is cleared row by row in the buffer itself (thin strips cost Cairo a span each);
    // around the cover only: above, below, then beside it.
    cairo_surface_t* target = cairo_get_target(cr);
    cairo_surface_flush(target);
    const int right = int(s.width), bottom = int(s.height);
    const Box around[] = { { 0, 0, right, cover.y0 }, { 0, cover.y1, right, bottom }, { 0, cover.y0, cover.x0, cover.y1 },
        { cover.x1, cover.y0, right, cover.y1 } };
    const Box whole[] = { s.surface() };
    const Box* parts = covering ? around : whole;
    const std::size_t partCount = covering ? std::size(around) : std::size(whole);
    for (const Box& d : s.damage)
        for (std::size_t i = 0; i < partCount; ++i) {
            const Box b = intersect(d, parts[i]);
            for (int y = b.y0; y < b.y1; ++y)
                std::memset(s.pixels.data() + 4 * (std::size_t(y) * s.width + std::size_t(b.x0)), 0, 4 * std::size_t(b.x1 - b.x0));
        }
    cairo_surface_mark_dirty(target);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    for (const Box& d : s.damage)
        cairo_rectangle(cr, d.x0, d.y0, d.x1 - d.x0, d.y1 - d.y0);
    cairo_clip(cr);
    cairo_scale(cr, scale, scale);
    CARenderer::SkipLayer skip = [&s, covering](const CALayer& model) {
        auto it = s.records.find(&model);
        if (it == s.records.end())
            return false;
        const Record& record = it->second;
        if (!s.damaged(record.subtree))
            return true;
        if (covering && record.end <= s.cover.order && contains(s.cover.box, record.subtree))
            return true; // drawn before the cover, and hidden by it
        ++s.drawn;
        return false;
    };
    const CARenderer::Cover rendererCover { s.cover.layer,
        CGRectMake(cover.x0, cover.y0, cover.x1 - cover.x0, cover.y1 - cover.y0) };
    CARenderer::shared().render(root, s.context, &skip, covering ? &rendererCover : nullptr);
    cairo_restore(cr);
    cairo_surface_flush(cairo_get_target(cr));
    for (const Box& d : s.damage)
        s.result.push_back({ d.x0, d.y0, d.x1 - d.x0, d.y1 - d.y0 });
    return s.result;
}

std::size_t CARetainedFrame::width() const { return m_state->width; }
std::size_t CARetainedFrame::height() const { return m_state->height; }
std::size_t CARetainedFrame::bytesPerRow() const { return 4 * m_state->width; }
// The pointer holds until an update with another size or scale reassigns the buffer.
const std::uint8_t* CARetainedFrame::pixels() const { return m_state->pixels.data(); }

CGImageRef CARetainedFrame::copyImage() const
{
    if (m_state->pixels.empty())
        return nullptr;
    return CGImage::create(m_state->width, m_state->height, m_state->pixels);
}

std::size_t CARetainedFrame::visitedLayerCount() const { return m_state->visited; }
std::size_t CARetainedFrame::drawnLayerCount() const { return m_state->drawn; }
