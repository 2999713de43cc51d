// Layout: the constraint solve of a tree and the layoutSubviews pass.
//
// One solve covers a whole tree (the root: a window, or a view without superview), in the
// root's bounds space. Its items are the views that constraints place (translation off), the
// views the active constraints name, and all their ancestors. The root is fixed at its bounds;
// a translated view is tied to its superview by its frame (centre and bounds size, so
// transforms do not count, as on the device); views placed by constraints get their intrinsic
// size as weak equalities. After the solve each view placed by constraints gets its centre and
// bounds size from the solution, converted into its superview's space.
//
// Islands: a view tied by its frame whose subtree no constraint from outside reaches into (a
// collection view's cell, say) is solved on its own, in its own bounds space, and only when
// something inside it changed (its size, its views' geometry, constraints or intrinsic sizes).
// Its frame is fixed in the outer solve either way, so the result is the same; a scroll that
// moves a hundred cells solves none of them again.
#include <UIKit/UIView.h>

#include <UIKit/NSLayoutAnchor.h>
#include <UIKit/NSLayoutConstraint.h>
#include <UIKit/UIFrameLoop.h>
#include <UIKit/UIViewController.h>
#include <UIKit/layout/LayoutEngine.h>
#include <UIKit/private/UIKitLog.h>
#include <UIKit/private/UIViewLayoutPass.h>

#include <map>
#include <set>
#include <vector>

namespace {

std::uint64_t& generation()
{
    static std::uint64_t value = 1;
    return value;
}

bool& applying()
{
    static bool value = false;
    return value;
}

std::map<const UIView*, std::uint64_t>& solvedGenerations()
{
    static std::map<const UIView*, std::uint64_t> map;
    return map;
}

// Per island root: everything its last solve read and wrote, as numbers.
using LayoutInputs = std::vector<double>;
std::map<const UIView*, LayoutInputs>& islandInputs()
{
    static std::map<const UIView*, LayoutInputs> map;
    return map;
}


Layout::Attribute engineAttribute(NSLayoutAttribute attribute)
{
    switch (attribute) {
    case NSLayoutAttribute::left: return Layout::Attribute::left;
    case NSLayoutAttribute::right: return Layout::Attribute::right;
    case NSLayoutAttribute::top: return Layout::Attribute::top;
    case NSLayoutAttribute::bottom: return Layout::Attribute::bottom;
    case NSLayoutAttribute::leading: return Layout::Attribute::leading;
    case NSLayoutAttribute::trailing: return Layout::Attribute::trailing;
    case NSLayoutAttribute::width: return Layout::Attribute::width;
    case NSLayoutAttribute::height: return Layout::Attribute::height;
    case NSLayoutAttribute::centerX: return Layout::Attribute::centerX;
    case NSLayoutAttribute::centerY: return Layout::Attribute::centerY;
    case NSLayoutAttribute::notAnAttribute: break;
    }
    return Layout::Attribute::left;
}

// The untransformed frame of a view in its superview's bounds space.
CGRect alignmentFrame(const UIView& view)
{
    CGRect bounds = view.bounds();
    CGPoint center = view.center();
    return { { center.x - bounds.size.width / 2, center.y - bounds.size.height / 2 }, bounds.size };
}

Layout::Frame toFrame(CGRect rect)
{
    return { rect.origin.x, rect.origin.y, rect.size.width, rect.size.height };
}

// Marks every view that a constraint reaches into from outside its subtree: the ancestors of
// a named view below the view the constraint is installed on.
void markReachedInto(UIView& view, std::set<const UIView*>& reached)
{
    for (auto& constraint : view.constraints()) {
        for (UIView* named : { constraint->firstView(), constraint->secondView() }) {
            if (!named)
                continue;
            for (UIView* above = named->superviewPointer(); above && above != &view; above = above->superviewPointer())
                reached.insert(above);
        }
    }
    for (auto& subview : view.subviews())
        markReachedInto(*subview, reached);
}

// The constraints and constraint-placed views of `view`'s subtree, leaving out islands (which
// go to `islands`).
void collectConstraints(UIView& view, const std::set<const UIView*>& reached, std::vector<NSLayoutConstraint*>& out,
    std::vector<UIView*>& placed, std::vector<UIView*>& islands)
{
    for (auto& constraint : view.constraints())
        out.push_back(constraint.get());
    if (!view.translatesAutoresizingMaskIntoConstraints() && view.superviewPointer())
        placed.push_back(&view);
    for (auto& subview : view.subviews()) {
        if (subview->translatesAutoresizingMaskIntoConstraints() && !reached.count(subview.get()))
            islands.push_back(subview.get());
        else
            collectConstraints(*subview, reached, out, placed, islands);
    }
}

} // namespace

struct UIViewLayoutPass {
    // What a solve of `view`'s subtree reads and writes: geometry, constraints, announced
    // changes of intrinsic sizes.
    static void inputsOf(const UIView& view, bool root, LayoutInputs& in)
    {
        auto address = [&](const void* p) { in.push_back(double(reinterpret_cast<std::uintptr_t>(p))); };
        address(&view);
        CGRect b = view.bounds();
        in.insert(in.end(), { b.origin.x, b.origin.y, b.size.width, b.size.height });
        if (!root)
            in.insert(in.end(), { view.center().x, view.center().y });
        in.push_back(view.translatesAutoresizingMaskIntoConstraints());
        in.push_back(view.effectiveUserInterfaceLayoutDirection() == UIUserInterfaceLayoutDirection::rightToLeft);
        // A new intrinsic size counts once it is announced, as in a full solve.
        in.push_back(double(view.m_layoutInputs));
        for (auto& constraint : view.constraints()) {
            address(constraint.get());
            address(constraint->firstView());
            address(constraint->secondView());
            in.insert(in.end(), { double(constraint->firstAttribute()), double(constraint->secondAttribute()),
                                    double(constraint->relation()), constraint->multiplier(), constraint->constant(),
                                    double(constraint->priority()) });
        }
        in.push_back(double(view.subviews().size()));
        for (auto& subview : view.subviews())
            inputsOf(*subview, false, in);
    }

    static LayoutInputs inputsOf(const UIView& view)
    {
        LayoutInputs in;
        inputsOf(view, true, in);
        return in;
    }

    static void solve(UIView& root)
    {
        solvedGenerations()[&root] = generation();
        solveTree(root);
    }

    // Solves `root`'s subtree outside its islands, then each island that changed.
    static void solveTree(UIView& root)
    {
        std::set<const UIView*> reached;
        markReachedInto(root, reached);
        std::vector<NSLayoutConstraint*> constraints;
        std::vector<UIView*> placed;
        std::vector<UIView*> islands;
        collectConstraints(root, reached, constraints, placed, islands);
        solveOwn(root, constraints, placed);
        for (UIView* island : islands) {
            auto& known = islandInputs();
            auto it = known.find(island);
            if (it != known.end() && it->second == inputsOf(*island))
                continue;
            solveTree(*island);
            known[island] = inputsOf(*island);
        }
    }

    static void solveOwn(UIView& root, const std::vector<NSLayoutConstraint*>& constraints, const std::vector<UIView*>& placed)
    {
        if (constraints.empty() && placed.empty())
            return;

        Layout::Engine engine;
        std::map<UIView*, Layout::ItemId> items;
        std::vector<UIView*> order; // ancestors before descendants
        // The root-space frame of each item as it is now, for undecided variables.
        std::map<UIView*, CGRect> current;

        std::function<Layout::ItemId(UIView*)> itemFor = [&](UIView* view) -> Layout::ItemId {
            auto found = items.find(view);
            if (found != items.end())
                return found->second;
            CGRect frame;
            UIView* parent = view == &root ? nullptr : view->superviewPointer();
            if (!parent) {
                frame = view->bounds();
            } else {
                itemFor(parent);
                CGRect parentFrame = current[parent];
                CGRect local = alignmentFrame(*view);
                CGRect parentBounds = parent->bounds();
                frame = { { local.origin.x + parentFrame.origin.x - parentBounds.origin.x,
                              local.origin.y + parentFrame.origin.y - parentBounds.origin.y },
                    local.size };
            }
            current[view] = frame;
            Layout::ItemId id = engine.addItem(view->className(), toFrame(frame));
            items[view] = id;
            order.push_back(view);
            engine.setLayoutDirection(id, view->effectiveUserInterfaceLayoutDirection() == UIUserInterfaceLayoutDirection::rightToLeft
                    ? Layout::LayoutDirection::rightToLeft
                    : Layout::LayoutDirection::leftToRight);
            if (!parent) {
                engine.setFixedFrame(id, toFrame(frame));
            } else if (view->translatesAutoresizingMaskIntoConstraints()) {
                // Tied to the superview by its frame.
                Layout::ItemId parentId = items[parent];
                CGRect local = alignmentFrame(*view);
                CGRect parentBounds = parent->bounds();
                auto tie = [&](Layout::Attribute attribute, std::optional<Layout::ItemId> second, double constant) {
                    Layout::Constraint c;
                    c.firstItem = id;
                    c.firstAttribute = attribute;
                    c.secondItem = second;
                    c.secondAttribute = attribute;
                    c.constant = constant;
                    c.description = view->className() + " frame (autoresizing)";
                    engine.addConstraint(c);
                };
                tie(Layout::Attribute::left, parentId, local.origin.x - parentBounds.origin.x);
                tie(Layout::Attribute::top, parentId, local.origin.y - parentBounds.origin.y);
                tie(Layout::Attribute::width, std::nullopt, local.size.width);
                tie(Layout::Attribute::height, std::nullopt, local.size.height);
            } else {
                CGSize intrinsic = view->intrinsicContentSize();
                engine.setIntrinsicContentSize(id, intrinsic.width >= 0 ? std::optional<double>(intrinsic.width) : std::nullopt,
                    intrinsic.height >= 0 ? std::optional<double>(intrinsic.height) : std::nullopt);
            }
            return id;
        };

        itemFor(&root);
        for (UIView* view : placed)
            itemFor(view);
        std::map<Layout::ConstraintId, NSLayoutConstraint*> byId;
        for (NSLayoutConstraint* constraint : constraints) {
            UIView* first = constraint->firstView();
            UIView* second = constraint->secondView();
            if (!first || (constraint->secondAttribute() != NSLayoutAttribute::notAnAttribute && !second))
                continue;
            Layout::Constraint c;
            c.firstItem = itemFor(first);
            c.firstAttribute = engineAttribute(constraint->firstAttribute());
            c.relation = static_cast<Layout::Relation>(static_cast<long>(constraint->relation()));
            if (second) {
                c.secondItem = itemFor(second);
                c.secondAttribute = engineAttribute(constraint->secondAttribute());
            }
            c.multiplier = constraint->multiplier();
            c.constant = constraint->constant();
            c.priority = constraint->priority();
            c.description = constraint->description();
            byId[engine.addConstraint(c)] = constraint;
        }

        Layout::Solution solution = engine.solve();
        report(solution, byId, items);

        applying() = true;
        for (UIView* view : order) {
            if (view == &root || view->translatesAutoresizingMaskIntoConstraints())
                continue;
            UIView* parent = view->superviewPointer();
            const Layout::Frame& mine = solution.frames[items[view]];
            const Layout::Frame& theirs = solution.frames[items[parent]];
            CGRect parentBounds = parent->bounds();
            CGPoint center { mine.x - theirs.x + parentBounds.origin.x + mine.width / 2,
                mine.y - theirs.y + parentBounds.origin.y + mine.height / 2 };
            CGRect bounds = view->bounds();
            if (!(bounds.size == CGSize { mine.width, mine.height }))
                view->setBounds({ bounds.origin, { mine.width, mine.height } });
            if (!(view->center() == center))
                view->setCenter(center);
        }
        applying() = false;
    }

    static void report(const Layout::Solution& solution, const std::map<Layout::ConstraintId, NSLayoutConstraint*>& byId,
        const std::map<UIView*, Layout::ItemId>& items)
    {
        for (const Layout::Diagnostic& diagnostic : solution.diagnostics) {
            if (diagnostic.kind == Layout::Diagnostic::Kind::ambiguous) {
                for (auto& [view, id] : items) {
                    if (diagnostic.item && *diagnostic.item == id && !view->m_reportedAmbiguity) {
                        view->m_reportedAmbiguity = true;
                        UIKitPrivate::log("[LayoutConstraints] Layout is ambiguous for " + view->description() + ": " + diagnostic.message);
                    }
                }
                continue;
            }
            NSLayoutConstraint* constraint = nullptr;
            if (diagnostic.constraint) {
                auto it = byId.find(*diagnostic.constraint);
                if (it != byId.end())
                    constraint = it->second;
            }
            if (!constraint || constraint->m_reportedConflict)
                continue;
            constraint->m_reportedConflict = true;
            UIKitPrivate::log("[LayoutConstraints] Unable to simultaneously satisfy constraints. Will attempt to recover by breaking constraint "
                + constraint->description() + " (" + diagnostic.message + ")");
        }
    }

    // layoutSubviews top-down on the views of `view`'s subtree that need it.
    static bool layoutTree(UIView& view)
    {
        bool ran = false;
        if (view.m_needsLayout) {
            view.m_needsLayout = false;
            ran = true;
            UIViewController* controller = view.m_viewController;
            if (controller)
                controller->sendWillLayoutSubviews();
            {
                UITraitCollectionScope traits(view.traitCollection());
                view.layoutSubviews();
            }
            if (controller)
                controller->sendDidLayoutSubviews();
        }
        auto subviews = view.m_subviews;
        for (auto& subview : subviews) {
            if (subview->m_superview == &view)
                ran |= layoutTree(*subview);
        }
        return ran;
    }
};

namespace UIKitPrivate {

std::uint64_t layoutGeneration()
{
    return generation();
}

void bumpLayoutGeneration()
{
    ++generation();
}

bool applyingLayout()
{
    return applying();
}

void solveConstraints(UIView& root)
{
    UIViewLayoutPass::solve(root);
}

void forgetLayoutRoot(const UIView& view)
{
    solvedGenerations().erase(&view);
    islandInputs().erase(&view);
}

} // namespace UIKitPrivate

// --- Layout ------------------------------------------------------------------------------------

void UIView::setNeedsLayout()
{
    if (m_needsLayout)
        return;
    m_needsLayout = true;
    UIFrameLoop::setNeedsFrame();
}

void UIView::layoutIfNeeded()
{
    UIView* root = this;
    while (root->m_superview)
        root = root->m_superview;
    Ref<UIView> keepRoot = ref(root);
    Ref<UIView> keepSelf = ref(this);
    // A pass can invalidate itself (layoutSubviews moving views, changing constraints); a few
    // rounds settle every layout we have. More means a layout that never settles: stop there.
    for (int round = 0; round < 8; ++round) {
        auto& solvedAt = solvedGenerations();
        auto it = solvedAt.find(root);
        if (it == solvedAt.end() || it->second != generation())
            UIViewLayoutPass::solve(*root);
        bool ran = UIViewLayoutPass::layoutTree(*this);
        if (!ran && solvedAt[root] == generation())
            return;
    }
    UIKitPrivate::log("UIView: layout of " + root->description() + " did not settle");
}

CGSize UIView::sizeThatFits(CGSize) const
{
    return bounds().size;
}

void UIView::sizeToFit()
{
    CGSize size = sizeThatFits(bounds().size);
    CGRect b = bounds();
    setBounds({ b.origin, size });
}

CGSize UIView::intrinsicContentSize() const
{
    return { UIViewNoIntrinsicMetric, UIViewNoIntrinsicMetric };
}

void UIView::invalidateIntrinsicContentSize()
{
    markConstraintsDirty();
}

void UIView::markConstraintsDirty()
{
    ++m_layoutInputs;
    UIKitPrivate::bumpLayoutGeneration();
    setNeedsLayout();
    if (m_superview)
        m_superview->setNeedsLayout();
    UIFrameLoop::setNeedsFrame();
}

void UIView::setTranslatesAutoresizingMaskIntoConstraints(bool translates)
{
    if (translates == m_translatesAutoresizingMask)
        return;
    m_translatesAutoresizingMask = translates;
    markConstraintsDirty();
}

// --- Constraints -------------------------------------------------------------------------------

void UIView::addConstraint(const Ref<NSLayoutConstraint>& constraint)
{
    if (constraint)
        constraint->installOn(this);
}

void UIView::addConstraints(const std::vector<Ref<NSLayoutConstraint>>& constraints)
{
    for (auto& constraint : constraints)
        addConstraint(constraint);
}

void UIView::removeConstraint(const Ref<NSLayoutConstraint>& constraint)
{
    if (constraint && constraint->installedView() == this)
        constraint->uninstall();
}

void UIView::removeConstraints(const std::vector<Ref<NSLayoutConstraint>>& constraints)
{
    auto copy = constraints; // may be this view's own list
    for (auto& constraint : copy)
        removeConstraint(constraint);
}

Ref<NSLayoutXAxisAnchor> UIView::leadingAnchor() const
{
    return make<NSLayoutXAxisAnchor>(m_handle, NSLayoutAttribute::leading);
}

Ref<NSLayoutXAxisAnchor> UIView::trailingAnchor() const
{
    return make<NSLayoutXAxisAnchor>(m_handle, NSLayoutAttribute::trailing);
}

Ref<NSLayoutXAxisAnchor> UIView::leftAnchor() const
{
    return make<NSLayoutXAxisAnchor>(m_handle, NSLayoutAttribute::left);
}

Ref<NSLayoutXAxisAnchor> UIView::rightAnchor() const
{
    return make<NSLayoutXAxisAnchor>(m_handle, NSLayoutAttribute::right);
}

Ref<NSLayoutXAxisAnchor> UIView::centerXAnchor() const
{
    return make<NSLayoutXAxisAnchor>(m_handle, NSLayoutAttribute::centerX);
}

Ref<NSLayoutYAxisAnchor> UIView::topAnchor() const
{
    return make<NSLayoutYAxisAnchor>(m_handle, NSLayoutAttribute::top);
}

Ref<NSLayoutYAxisAnchor> UIView::bottomAnchor() const
{
    return make<NSLayoutYAxisAnchor>(m_handle, NSLayoutAttribute::bottom);
}

Ref<NSLayoutYAxisAnchor> UIView::centerYAnchor() const
{
    return make<NSLayoutYAxisAnchor>(m_handle, NSLayoutAttribute::centerY);
}

Ref<NSLayoutDimension> UIView::widthAnchor() const
{
    return make<NSLayoutDimension>(m_handle, NSLayoutAttribute::width);
}

Ref<NSLayoutDimension> UIView::heightAnchor() const
{
    return make<NSLayoutDimension>(m_handle, NSLayoutAttribute::height);
}
