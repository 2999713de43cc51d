/*
 * Shows the part of a layout that lies within the bounds, using views recycled through one queue
 * per registered identifier. A layout pass prepares the layout if it is stale, queues the views
 * that left the bounds, then asks the data source for the missing ones, which normally come back
 * through the dequeue methods. Selection and highlight are stored by index path rather than in the
 * cells, so they survive a cell's leaving the screen. Touches drive the highlight first and turn
 * into a selection when they end on the same item.
 */
#include <UIKit/UICollectionView.h>

#include <UIKit/UITouch.h>
#include <UIKit/private/UIKitLog.h>

#include <cstdio>
#include <cstdlib>

// The default for data sources without supplementary views of their own: a plain view that has no
// registration behind it.
Ref<UICollectionReusableView> UICollectionViewDataSource::viewForSupplementaryElementOfKind(UICollectionView*, const std::string&, NSIndexPath)
{
    return make<UICollectionReusableView>();
}

// A null layout is replaced by a flow layout, so m_layout is set from here on and is used without
// null checks.
UICollectionView::UICollectionView(CGRect frame, const Ref<UICollectionViewLayout>& layout)
    : UIScrollView(frame)
    , m_layout(layout ? layout : make<UICollectionViewFlowLayout>())
{
    m_layout->setCollectionView(this);
    m_layout->invalidateLayout();
}

UICollectionView::~UICollectionView()
{
    // The layout is shared and may outlive this view, so its back pointer is cleared.
    m_layout->setCollectionView(nullptr);
}

void UICollectionView::setDataSource(const Ref<UICollectionViewDataSource>& dataSource)
{
    m_dataSource = dataSource;
    reloadData();
}

void UICollectionView::setDelegate(const Ref<UICollectionViewDelegate>& delegate)
{
    m_delegate = delegate;
    // The delegate is kept here for item callbacks and also handed to the scroll view.
    UIScrollView::setDelegate(delegate);
    m_layout->invalidateLayout();
}

void UICollectionView::registerClassForCell(Class cellClass, const std::string& identifier)
{
    m_cellRegistry[identifier].viewClass = cellClass;
}

void UICollectionView::registerClassForSupplementaryView(Class viewClass, const std::string& kind, const std::string& identifier)
{
    m_supplementaryRegistry[kind + "/" + identifier].viewClass = viewClass;
}

// Takes a queued view if there is one and creates one otherwise. The key selects the registration,
// while the description serves only the error messages. An identifier without a class ends the
// process.
Ref<UICollectionReusableView> UICollectionView::dequeue(std::map<std::string, Registration>& registry, const std::string& key, const std::string& description)
{
    auto it = registry.find(key);
    if (it == registry.end() || !it->second.viewClass) {
        // The device raises an exception here: a programming error, not a runtime path.
        std::fprintf(stderr, "could not dequeue a view of kind: %s - must register a class for the identifier\n", description.c_str());
        std::abort();
    }
    auto& queue = it->second.queue;
    if (!queue.empty()) {
        auto view = queue.back();
        queue.pop_back();
        // Only recycled views are told to prepare for reuse; a newly created one has no earlier
        // content to drop.
        view->prepareForReuse();
        return view;
    }
    auto view = std::dynamic_pointer_cast<UICollectionReusableView>(class_createInstance(it->second.viewClass));
    if (!view) {
        std::fprintf(stderr, "the class registered for %s is not a reusable view\n", description.c_str());
        std::abort();
    }
    // Counts creations only, so the number stops growing once the queues cover the needs of
    // scrolling.
    ++m_createdViews;
    return view;
}

Ref<UICollectionViewCell> UICollectionView::dequeueReusableCellWithReuseIdentifier(const std::string& identifier, NSIndexPath indexPath)
{
    auto cell = std::dynamic_pointer_cast<UICollectionViewCell>(dequeue(m_cellRegistry, identifier, "UICollectionElementKindCell with identifier " + identifier));
    if (!cell) {
        std::fprintf(stderr, "the class registered for cell identifier %s is not a UICollectionViewCell\n", identifier.c_str());
        std::abort();
    }
    // The identifier must be on the cell, because enqueue uses it to find the queue the cell
    // returns to.
    cell->setReuseIdentifier(identifier);
    // The cell gets its size before the data source fills it; layoutSubviews sets the frame again
    // when it places the cell.
    if (auto attributes = m_layout->layoutAttributesForItemAtIndexPath(indexPath))
        cell->setFrame(attributes->frame);
    return cell;
}

Ref<UICollectionReusableView> UICollectionView::dequeueReusableSupplementaryViewOfKind(const std::string& kind, const std::string& identifier, NSIndexPath)
{
    auto view = dequeue(m_supplementaryRegistry, kind + "/" + identifier, kind + " with identifier " + identifier);
    view->setReuseIdentifier(identifier);
    return view;
}

// Supplementary views are keyed by kind and identifier, as in their registration, so the caller
// has to pass the kind. A view whose identifier matches no registration is just taken off the
// screen and not kept for reuse.
void UICollectionView::enqueue(const Ref<UICollectionReusableView>& view, bool cell, const std::string& kind)
{
    view->removeFromSuperview();
    auto& registry = cell ? m_cellRegistry : m_supplementaryRegistry;
    auto it = registry.find(cell ? view->reuseIdentifier() : kind + "/" + view->reuseIdentifier());
    if (it != registry.end())
        it->second.queue.push_back(view);
}

long UICollectionView::numberOfSections() const
{
    auto source = m_dataSource.lock();
    // No data source means no sections, and a negative answer counts as zero.
    return source ? std::max(0L, source->numberOfSectionsInCollectionView(const_cast<UICollectionView*>(this))) : 0;
}

long UICollectionView::numberOfItemsInSection(long section) const
{
    auto source = m_dataSource.lock();
    return source ? std::max(0L, source->numberOfItemsInSection(const_cast<UICollectionView*>(this), section)) : 0;
}

Ref<UICollectionViewCell> UICollectionView::cellForItemAtIndexPath(NSIndexPath indexPath) const
{
    auto it = m_visibleCells.find(indexPath);
    return it == m_visibleCells.end() ? nullptr : it->second;
}

std::vector<Ref<UICollectionViewCell>> UICollectionView::visibleCells() const
{
    std::vector<Ref<UICollectionViewCell>> cells;
    for (const auto& [path, cell] : m_visibleCells)
        cells.push_back(cell);
    return cells;
}

std::vector<NSIndexPath> UICollectionView::indexPathsForVisibleItems() const
{
    std::vector<NSIndexPath> paths;
    for (const auto& [path, cell] : m_visibleCells)
        paths.push_back(path);
    return paths;
}

Ref<UICollectionReusableView> UICollectionView::supplementaryViewForElementKind(const std::string& kind, NSIndexPath indexPath) const
{
    auto it = m_visibleSupplementary.find({ kind, indexPath });
    return it == m_visibleSupplementary.end() ? nullptr : it->second;
}

std::optional<NSIndexPath> UICollectionView::indexPathForItemAtPoint(CGPoint point) const
{
    const_cast<UICollectionView*>(this)->prepareLayoutIfNeeded();
    for (const auto& attributes : m_layout->layoutAttributesForElementsInRect({ point, { 1, 1 } })) {
        if (attributes.category == UICollectionElementCategory::cell && CGRectContainsPoint(attributes.frame, point))
            return attributes.indexPath;
    }
    return std::nullopt;
}

std::vector<NSIndexPath> UICollectionView::indexPathsForSelectedItems() const
{
    std::vector<NSIndexPath> paths;
    // selectItemAtIndexPath leaves entries set to false behind, so the value has to be checked and
    // not just the key.
    for (const auto& [path, selected] : m_selected)
        if (selected)
            paths.push_back(path);
    return paths;
}

// Makes the given item the only selected one; without a path it clears the whole selection. The
// delegate is not told here, so the touch code makes those calls itself.
void UICollectionView::selectItemAtIndexPath(std::optional<NSIndexPath> indexPath)
{
    for (auto& [path, selected] : m_selected) {
        if (selected && path != indexPath) {
            // The entry is set to false instead of erased, which keeps the loop's iteration valid.
            selected = false;
            if (auto cell = cellForItemAtIndexPath(path))
                cell->setSelected(false);
        }
    }
    if (!indexPath)
        return;
    m_selected[*indexPath] = true;
    if (auto cell = cellForItemAtIndexPath(*indexPath))
        cell->setSelected(true);
}

void UICollectionView::deselectItemAtIndexPath(NSIndexPath indexPath)
{
    m_selected.erase(indexPath);
    if (auto cell = cellForItemAtIndexPath(indexPath))
        cell->setSelected(false);
}

// Sends the shown views back to their queues and forgets selection and highlight, since the old
// index paths may now mean other items. The delegate hears nothing of this. New views are
// requested in the next layout pass.
void UICollectionView::reloadData()
{
    for (auto& [path, cell] : m_visibleCells)
        enqueue(cell, true, {});
    for (auto& [key, view] : m_visibleSupplementary)
        enqueue(view, false, key.first);
    m_visibleCells.clear();
    m_visibleSupplementary.clear();
    m_selected.clear();
    m_highlighted.reset();
    m_layout->invalidateLayout();
    setNeedsLayout();
}

void UICollectionView::prepareLayoutIfNeeded()
{
    // Only the size is compared. Scrolling moves the origin of the bounds and so does not prepare
    // the layout again, while a change from 320 by 480 to 480 by 320 does.
    if (m_layout->isValid() && m_preparedSize == bounds().size)
        return;
    // Marked valid before preparing, so that an invalidation raised during prepareLayout is not
    // overwritten and leads to another preparation.
    m_layout->setValid();
    m_layout->prepareLayout();
    m_preparedSize = bounds().size;
    setContentSize(m_layout->collectionViewContentSize());
}

void UICollectionView::layoutSubviews()
{
    // Has to be read before prepareLayoutIfNeeded, which makes the layout valid and records the
    // new size; afterwards the test could no longer tell that frames have changed.
    bool relayout = !m_layout->isValid() || m_preparedSize != bounds().size;
    prepareLayoutIfNeeded();
    auto source = m_dataSource.lock();
    std::map<NSIndexPath, UICollectionViewLayoutAttributes> cells;
    std::map<SupplementaryKey, UICollectionViewLayoutAttributes> supplementary;
    // Without a data source both maps stay empty, so the loops below remove all the views still
    // shown.
    if (source) {
        for (auto& attributes : m_layout->layoutAttributesForElementsInRect(bounds())) {
            if (attributes.category == UICollectionElementCategory::cell)
                cells.emplace(attributes.indexPath, attributes);
            else
                supplementary.emplace(SupplementaryKey { attributes.representedElementKind, attributes.indexPath }, attributes);
        }
    }
    // What left the screen goes back to the queues first, so the new arrivals can reuse it.
    for (auto it = m_visibleCells.begin(); it != m_visibleCells.end();) {
        if (!cells.count(it->first)) {
            enqueue(it->second, true, {});
            it = m_visibleCells.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = m_visibleSupplementary.begin(); it != m_visibleSupplementary.end();) {
        if (!supplementary.count(it->first)) {
            enqueue(it->second, false, it->first.first);
            it = m_visibleSupplementary.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& [path, attributes] : cells) {
        auto it = m_visibleCells.find(path);
        if (it != m_visibleCells.end()) {
            // Views that stay on screen keep their frames while scrolling and are moved only after
            // a new preparation.
            if (relayout)
                it->second->setFrame(attributes.frame);
            continue;
        }
        // The source is not null here, since the map has entries only when there was one. If it
        // returns no cell, the item is skipped and asked for again in the next pass.
        auto cell = source->cellForItemAtIndexPath(this, path);
        if (!cell)
            continue;
        cell->setFrame(attributes.frame);
        // A recycled cell may carry the state of another item, so both flags are set from the
        // stored paths. Testing count first keeps the index operator from adding an entry for each
        // cell shown.
        cell->setSelected(m_selected.count(path) && m_selected[path]);
        cell->setHighlighted(m_highlighted == path);
        // Cells sit below the headers, as on the device.
        insertSubview(cell, 0);
        m_visibleCells.emplace(path, cell);
    }
    for (auto& [key, attributes] : supplementary) {
        auto it = m_visibleSupplementary.find(key);
        if (it != m_visibleSupplementary.end()) {
            if (relayout)
                it->second->setFrame(attributes.frame);
            continue;
        }
        auto view = source->viewForSupplementaryElementOfKind(this, key.first, key.second);
        if (!view)
            continue;
        view->setFrame(attributes.frame);
        // Added on top, which together with inserting cells at index 0 keeps headers above the
        // cells.
        addSubview(view);
        m_visibleSupplementary.emplace(key, view);
    }
    UIScrollView::layoutSubviews();
}

void UICollectionView::unhighlight()
{
    if (!m_highlighted)
        return;
    // The path is copied and the highlight cleared before the calls out, so a delegate that gets
    // back here finds nothing to undo and is not called twice.
    NSIndexPath path = *m_highlighted;
    m_highlighted.reset();
    if (auto cell = cellForItemAtIndexPath(path))
        cell->setHighlighted(false);
    if (auto delegate = m_delegate.lock())
        delegate->didUnhighlightItemAtIndexPath(this, path);
}

// Only the first touch counts. A highlight left from an earlier touch is ended first, and without
// a delegate any item may be highlighted.
void UICollectionView::touchesBegan(const UITouchSet& touches, const Ref<UIEvent>&)
{
    unhighlight();
    if (touches.empty() || !m_allowsSelection)
        return;
    auto path = indexPathForItemAtPoint(touches.front()->locationInView(this));
    if (!path)
        return;
    auto delegate = m_delegate.lock();
    if (delegate && !delegate->shouldHighlightItemAtIndexPath(this, *path))
        return;
    m_highlighted = path;
    if (auto cell = cellForItemAtIndexPath(*path))
        cell->setHighlighted(true);
    if (delegate)
        delegate->didHighlightItemAtIndexPath(this, *path);
}

void UICollectionView::touchesMoved(const UITouchSet& touches, const Ref<UIEvent>&)
{
    if (!m_highlighted || touches.empty())
        return;
    // Leaving the item, including onto empty space, ends the highlight for the rest of the touch:
    // moving back does not restore it, and touchesEnded then selects nothing.
    if (indexPathForItemAtPoint(touches.front()->locationInView(this)) != m_highlighted)
        unhighlight();
}

void UICollectionView::touchesEnded(const UITouchSet& touches, const Ref<UIEvent>&)
{
    if (!m_highlighted || touches.empty())
        return;
    // Copied because unhighlight clears m_highlighted before the path is used for the selection.
    NSIndexPath path = *m_highlighted;
    bool onItem = indexPathForItemAtPoint(touches.front()->locationInView(this)) == path;
    auto delegate = m_delegate.lock();
    // The delegate is asked while the item is still highlighted. For an allowed tap the order is
    // shouldSelect, didUnhighlight, didDeselect for the previous item, then didSelect.
    bool select = onItem && (!delegate || delegate->shouldSelectItemAtIndexPath(this, path));
    unhighlight();
    if (!select)
        return;
    // The loop runs over a copy of the selected paths, so erasing entries within it does no harm.
    // Tapping the item already selected deselects nothing but reports didSelect again.
    for (auto& previous : indexPathsForSelectedItems()) {
        if (previous != path) {
            deselectItemAtIndexPath(previous);
            if (delegate)
                delegate->didDeselectItemAtIndexPath(this, previous);
        }
    }
    selectItemAtIndexPath(path);
    if (delegate)
        delegate->didSelectItemAtIndexPath(this, path);
}

void UICollectionView::touchesCancelled(const UITouchSet&, const Ref<UIEvent>&)
{
    unhighlight();
}
