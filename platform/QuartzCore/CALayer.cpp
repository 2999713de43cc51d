/*
 * Works out where a layer sits, keeps the layer tree consistent and produces a layer's contents on
 * demand. Frames, hit tests and conversions between layers all rest on transformToSuperlayer. A
 * layer joining the tree is first detached from its old place, then adopted, then stored, so it
 * has one superlayer at a time. Display and layout are lazy: a flag marks the need and the
 * matching IfNeeded call clears it and does the work. Setters write first and call changed() last,
 * which stamps the layer and asks for a frame.
 */
#include <QuartzCore/CALayer.h>

#include <QuartzCore/private/RenderSupport.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

CALayer::CALayer() = default;

CALayer::~CALayer()
{
    for (AnimationEntry& entry : m_animations)
        stopEntry(entry, false);
    // Sublayers that outlive this layer (held elsewhere) lose their superlayer link by
    // themselves: the weak reference expires.
}

// --- Geometry ---

void CALayer::setBounds(const CGRect& bounds)
{
    // Compared before the new bounds are stored. Only the size counts: moving the origin, as
    // scrolling does, keeps the drawn contents.
    if (m_needsDisplayOnBoundsChange && !(bounds.size == m_p.bounds.size))
        m_needsDisplay = true;
    m_p.bounds = bounds;
    changed();
}

void CALayer::changed()
{
    if (m_model)
        return; // a presentation copy: what it shows is its model's
    m_changeStamp = CALayerChanges::nextStamp();
    // A mask (or a layer inside one) is drawn as part of the layer it cuts: that layer changes
    // with it.
    Ref<CALayer> keep;
    // Climbs to the root, passing the stamp to each layer whose mask is the one just left. For a
    // layer inside mask M of S, the first step finds no match and the second stamps S. `keep` owns
    // the layer that the raw pointer refers to between steps.
    for (const CALayer* layer = this; Ref<CALayer> super = layer->superlayer(); layer = keep.get()) {
        if (super->m_mask.get() == layer)
            super->m_changeStamp = m_changeStamp;
        keep = std::move(super);
    }
    CALayerChanges::layerChanged();
}

// Concatenation applies the left transform first: the anchor goes to the origin, the transform
// acts there, and the result moves to the position. With bounds (0, 0, 100, 50), a centred anchor,
// position (200, 100) and no transform, the corner (0, 0) lands at (150, 75).
CGAffineTransform CALayer::transformToSuperlayer() const
{
    const CGRect& b = m_p.bounds;
    CGPoint anchor { b.origin.x + m_p.anchorPoint.x * b.size.width, b.origin.y + m_p.anchorPoint.y * b.size.height };
    CGAffineTransform t = CGAffineTransformMakeTranslation(-anchor.x, -anchor.y);
    t = CGAffineTransformConcat(t, affineTransform());
    return CGAffineTransformConcat(t, CGAffineTransformMakeTranslation(m_p.position.x, m_p.position.y));
}

CGRect CALayer::frame() const
{
    return CGRectApplyAffineTransform(m_p.bounds, transformToSuperlayer());
}

void CALayer::setFrame(const CGRect& rect)
{
    CGRect frame = CGRectStandardize(rect);
    if (CGRectIsNull(frame))
        return;
    CGSize size = frame.size;
    CGAffineTransform t = affineTransform();
    if (!CGAffineTransformIsIdentity(t)) {
        // The size whose transformed bounding box is the frame's: |a|w + |c|h = W, |b|w + |d|h = H.
        double a = std::abs(t.a), b = std::abs(t.b), c = std::abs(t.c), d = std::abs(t.d);
        double det = a * d - b * c;
        // No unique size exists here. A 45° turn makes all four factors equal, so the determinant
        // is 0 and the current size stays.
        if (std::abs(det) < 1e-12) {
            size = m_p.bounds.size;
        } else {
            // Solves the two equations above by Cramer's rule. At scale 2 a 100 × 50 frame gives
            // 50 × 25; turned by 90° without scaling it gives 50 × 100.
            size = { (d * frame.size.width - c * frame.size.height) / det,
                (a * frame.size.height - b * frame.size.width) / det };
            // No real rectangle has this bounding box under the transform, so the size is left
            // alone and only the position follows the frame.
            if (size.width < 0 || size.height < 0)
                size = m_p.bounds.size;
        }
    }
    setBounds({ m_p.bounds.origin, size });
    m_p.position = { frame.origin.x + m_p.anchorPoint.x * frame.size.width,
        frame.origin.y + m_p.anchorPoint.y * frame.size.height };
    changed();
}

// Stops before adding the root's own transform, so the result is in the root's bounds space and is
// the identity for the root itself.
CGAffineTransform CALayer::transformToRoot() const
{
    CGAffineTransform t = CGAffineTransformIdentity;
    const CALayer* layer = this;
    Ref<CALayer> keep;
    while (true) {
        Ref<CALayer> super = layer->superlayer();
        if (!super)
            break;
        t = CGAffineTransformConcat(t, layer->transformToSuperlayer());
        keep = super;
        layer = keep.get();
    }
    return t;
}

CGPoint CALayer::convertPointToLayer(const CGPoint& point, const CALayer* layer) const
{
    CGPoint inRoot = CGPointApplyAffineTransform(point, transformToRoot());
    if (!layer)
        return inRoot;
    return CGPointApplyAffineTransform(inRoot, CGAffineTransformInvert(layer->transformToRoot()));
}

CGPoint CALayer::convertPointFromLayer(const CGPoint& point, const CALayer* layer) const
{
    CGPoint inRoot = layer ? CGPointApplyAffineTransform(point, layer->transformToRoot()) : point;
    return CGPointApplyAffineTransform(inRoot, CGAffineTransformInvert(transformToRoot()));
}

CGRect CALayer::convertRectToLayer(const CGRect& rect, const CALayer* layer) const
{
    // Both maps are joined before the rectangle is transformed, so its bounding box is taken once.
    // Going through the root in two steps could grow it, for instance between two layers turned by
    // the same angle.
    CGAffineTransform t = transformToRoot();
    if (layer)
        t = CGAffineTransformConcat(t, CGAffineTransformInvert(layer->transformToRoot()));
    return CGRectApplyAffineTransform(rect, t);
}

CGRect CALayer::convertRectFromLayer(const CGRect& rect, const CALayer* layer) const
{
    CGAffineTransform t = layer ? layer->transformToRoot() : CGAffineTransformIdentity;
    t = CGAffineTransformConcat(t, CGAffineTransformInvert(transformToRoot()));
    return CGRectApplyAffineTransform(rect, t);
}

bool CALayer::containsPoint(const CGPoint& point) const { return CGRectContainsPoint(m_p.bounds, point); }

Ref<CALayer> CALayer::hitTest(const CGPoint& point)
{
    if (m_p.hidden)
        return nullptr;
    CGAffineTransform toLocal = CGAffineTransformInvert(transformToSuperlayer());
    CGPoint local = CGPointApplyAffineTransform(point, toLocal);
    // Sublayers are tried only after this test passes, so a part of a sublayer that sticks out of
    // these bounds is not hit, even when it is drawn.
    if (!containsPoint(local))
        return nullptr;
    std::vector<Ref<CALayer>> order = m_sublayers;
    // The sort is stable, so equal zPositions keep sublayer order, and walking backwards meets the
    // topmost first. Sublayers A, B, C at 0, 1, 0 sort to A, C, B and are tried as B, C, A.
    std::stable_sort(order.begin(), order.end(), [](const Ref<CALayer>& a, const Ref<CALayer>& b) {
        return a->zPosition() < b->zPosition();
    });
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (Ref<CALayer> hit = (*it)->hitTest(local))
            return hit;
    return ref(this);
}

// --- Tree ---

bool CALayer::isAncestorOf(const CALayer* layer) const
{
    // Starts at the superlayer, so a layer is not its own ancestor; callers test that case
    // separately. Masks have a superlayer link too, so the climb also leaves a mask's tree.
    for (Ref<CALayer> l = layer ? layer->superlayer() : nullptr; l; l = l->superlayer())
        if (l.get() == this)
            return true;
    return false;
}

// Undoes either kind of link, mask or sublayer. Dropping the superlayer's reference may be the
// last one, so callers hold their own across the call.
void CALayer::detachFromSuperlayer()
{
    Ref<CALayer> super = superlayer();
    m_superlayer.reset();
    if (!super)
        return;
    if (super->m_mask.get() == this) {
        super->m_mask.reset();
        super->changed();
        return;
    }
    // Where it was must be drawn again: a renderer finds it missing from the tree.
    (void)CALayerChanges::nextStamp();
    CALayerChanges::layerChanged();
    auto& siblings = super->m_sublayers;
    siblings.erase(std::remove_if(siblings.begin(), siblings.end(), [this](const Ref<CALayer>& l) { return l.get() == this; }),
        siblings.end());
}

// Sets only the weak upward link; the caller then stores the owning reference in m_sublayers or
// m_mask.
void CALayer::adopt(const Ref<CALayer>& layer)
{
    Ref<CALayer> self = ref(this);
    if (!self) {
        std::fprintf(stderr, "CALayer: sublayers can only be added to a layer that is owned (made with make<>)\n");
        std::abort();
    }
    layer->m_superlayer = self;
}

void CALayer::setSublayers(std::vector<Ref<CALayer>> layers)
{
    // Iterates over a copy because each removal edits m_sublayers. The `layers` parameter keeps
    // alive any layer that is in both the old and the new list.
    for (const Ref<CALayer>& old : std::vector<Ref<CALayer>>(m_sublayers))
        old->removeFromSuperlayer();
    for (const Ref<CALayer>& layer : layers)
        addSublayer(layer);
}

void CALayer::addSublayer(const Ref<CALayer>& layer) { insertSublayerAtIndex(layer, m_sublayers.size() + 1); }

void CALayer::insertSublayerAtIndex(const Ref<CALayer>& layer, std::size_t index)
{
    if (!layer || layer.get() == this || layer->isAncestorOf(this))
        return;
    Ref<CALayer> keep = layer; // detaching may drop the last other owner
    keep->detachFromSuperlayer();
    adopt(keep);
    // Clamped after detaching, which may have shortened this very list. Adding the first of three
    // sublayers again asks for index 4, finds two left and goes in at 2, the end.
    index = std::min(index, m_sublayers.size());
    m_sublayers.insert(m_sublayers.begin() + std::ptrdiff_t(index), keep);
    // New in this place (and perhaps in a new order among its siblings).
    keep->changed();
}

void CALayer::insertSublayerBelow(const Ref<CALayer>& layer, const CALayer* sibling)
{
    if (!layer || layer.get() == sibling)
        return;
    Ref<CALayer> keep = layer;
    keep->detachFromSuperlayer();
    // Searched after detaching, so the index fits the list being inserted into. Moving A below C
    // in A, B, C finds C at 1 in B, C and gives B, A, C; the earlier index 2 would have put A on
    // top.
    auto it = std::find_if(m_sublayers.begin(), m_sublayers.end(), [sibling](const Ref<CALayer>& l) { return l.get() == sibling; });
    insertSublayerAtIndex(keep, it == m_sublayers.end() ? 0 : std::size_t(it - m_sublayers.begin()));
}

void CALayer::insertSublayerAbove(const Ref<CALayer>& layer, const CALayer* sibling)
{
    if (!layer || layer.get() == sibling)
        return;
    Ref<CALayer> keep = layer;
    keep->detachFromSuperlayer();
    auto it = std::find_if(m_sublayers.begin(), m_sublayers.end(), [sibling](const Ref<CALayer>& l) { return l.get() == sibling; });
    insertSublayerAtIndex(keep, it == m_sublayers.end() ? m_sublayers.size() : std::size_t(it - m_sublayers.begin()) + 1);
}

void CALayer::replaceSublayer(const CALayer* old, const Ref<CALayer>& replacement)
{
    auto it = std::find_if(m_sublayers.begin(), m_sublayers.end(), [old](const Ref<CALayer>& l) { return l.get() == old; });
    if (it == m_sublayers.end())
        return;
    // Kept as a number because the removal invalidates the iterator; the same index is then the
    // gap the old layer left.
    std::size_t index = std::size_t(it - m_sublayers.begin());
    Ref<CALayer> previous = *it;
    previous->removeFromSuperlayer();
    insertSublayerAtIndex(replacement, index);
}

void CALayer::removeFromSuperlayer()
{
    Ref<CALayer> keep = ref(this); // the superlayer may hold the last reference
    detachFromSuperlayer();
}

void CALayer::setMask(Ref<CALayer> mask)
{
    if (m_mask == mask)
        return;
    if (m_mask) {
        // Detaching resets m_mask, so this reference keeps the old mask alive until the call
        // returns. That path also reports the change, which is why a null mask needs nothing more.
        Ref<CALayer> old = m_mask;
        old->detachFromSuperlayer();
    }
    if (!mask || mask.get() == this || mask->isAncestorOf(this))
        return;
    mask->detachFromSuperlayer();
    adopt(mask);
    m_mask = std::move(mask);
    changed();
}

// --- Display and layout ---

void CALayer::displayIfNeeded()
{
    if (!m_needsDisplay)
        return;
    // Cleared before drawing, so a setNeedsDisplay() made while drawing stays set for the next
    // pass.
    m_needsDisplay = false;
    display();
}

void CALayer::display()
{
    Ref<CALayerDelegate> delegate = m_delegate.lock();
    if (delegate && delegate->displayLayer(*this))
        return;
    CGSize size = m_p.bounds.size;
    // Rounded up so a fractional edge still gets a pixel: 10.3 points at scale 3 is 30.9, hence
    // 31.
    std::size_t width = std::size_t(std::ceil(std::abs(size.width) * m_p.contentsScale));
    std::size_t height = std::size_t(std::ceil(std::abs(size.height) * m_p.contentsScale));
    CGContextRef context = CGBitmapContextCreate(nullptr, width, height, 8, 0, CGColorSpaceCreateDeviceRGB(),
        kCGImageAlphaPremultipliedLast);
    if (!context) {
        m_p.contents = nullptr; // nothing to draw into: an empty layer shows no stale backing
        changed();
        return;
    }
    // Lets drawing code use bounds coordinates in points. With origin y = 100 and scale 2, y = 110
    // falls 20 pixels from the bounds' origin.
    CGContextScaleCTM(context, m_p.contentsScale, m_p.contentsScale);
    CGContextTranslateCTM(context, -m_p.bounds.origin.x, -m_p.bounds.origin.y);
    drawInContext(context);
    m_p.contents = CGBitmapContextCreateImage(context);
    changed();
}

void CALayer::setContentsNeedProviding()
{
    m_contentsOnRead = true;
    changed();
}

void CALayer::provideContentsNow() const
{
    // Reading is logically const: the contents are what they would have been if made eagerly.
    auto& self = const_cast<CALayer&>(*this);
    // Cleared first: an override of provideContents() that reads contents() would otherwise come
    // back here without end. No change is reported, as setContentsNeedProviding() already did so.
    self.m_contentsOnRead = false;
    self.m_p.contents = self.provideContents();
}

void CALayer::drawInContext(const CGContextRef& context)
{
    if (Ref<CALayerDelegate> delegate = m_delegate.lock())
        delegate->drawLayerInContext(*this, context);
}

void CALayer::displayTreeIfNeeded()
{
    displayIfNeeded();
    if (m_mask)
        m_mask->displayTreeIfNeeded();
    // A copy, because display can run delegate code that adds or removes sublayers during the
    // walk.
    for (const Ref<CALayer>& layer : std::vector<Ref<CALayer>>(m_sublayers))
        layer->displayTreeIfNeeded();
}

void CALayer::layoutIfNeeded()
{
    if (!m_needsLayout)
        return;
    m_needsLayout = false;
    layoutSublayers();
}

void CALayer::layoutSublayers()
{
    if (Ref<CALayerDelegate> delegate = m_delegate.lock())
        delegate->layoutSublayersOfLayer(*this);
}

Ref<CALayer> CALayer::makeCopy() const
{
    auto copy = make<CALayer>();
    // Reads contents() before copying, so a picture still due is made now and the copy carries it.
    copyLayerPropertiesTo(*copy);
    return copy;
}

void CALayer::setDrawsContentsPlaced(bool placed)
{
    // Returning early keeps the existing cache, which presentation copies share, when the setting
    // does not change.
    if (placed == drawsContentsPlaced())
        return;
    m_p.placed = placed ? render::makePlacedContents() : nullptr;
    changed();
}

std::uint64_t CALayer::placedContentsCount() const { return render::placedContentsCount(*this); }
