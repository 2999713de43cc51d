/*
 * Runs a sheet that shows a catalogue of strings as a sectioned grid and reports the tapped one.
 * The constructor only stores the two classes and the width fraction; viewDidLoad uses them to
 * build the views, after which the grid calls back for counts, cells, headers and sizes. The
 * counts, items and titles come from the subclass's hooks, so loadCatalogue has to fill the
 * catalogue before the grid gets its data source. A tap runs choose first and the dismissal
 * second.
 */
#include <Tavik/pickers/PickerSheetController.h>

#include <Tavik/camera/TKBlurView.h>
#include <Tavik/pickers/PickerSectionHeader.h>
#include <Tavik/ui/ViewLayout.h>

namespace {

void animateCell(UICollectionView& grid, NSIndexPath indexPath, double duration, CGFloat scale, CGFloat alpha)
{
    auto cell = grid.cellForItemAtIndexPath(indexPath);
    if (!cell)
        return;
    UIView::animateWithDuration(duration, 0, UIViewAnimationOptionCurveEaseOut, [&] {
        cell->setTransform(CGAffineTransformMakeScale(scale, scale));
        cell->setAlpha(alpha);
    }, nullptr);
}

} // namespace

PickerSheetController::PickerSheetController(Class cellClass, Class headerClass, CGFloat itemWidthFraction)
    : m_cellClass(cellClass)
    , m_headerClass(headerClass)
    , m_itemWidthFraction(itemWidthFraction)
{
}

void PickerSheetController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    auto& view = this->view();
    view->setBackgroundColor(UIColor::clearColor());

    auto blur = make<TKBlurView>();
    // Index 0 keeps the blur behind the handle and the grid, which are added later on top.
    view->insertSubview(blur, 0);
    layout(blur).fill();

    // Called here and not from the constructor, where a virtual call would not reach the subclass.
    loadCatalogue();

    auto handle = make<UIView>();
    handle->layer()->setCornerRadius(3);
    handle->setBackgroundColor(UIColor::grayColor());
    handle->setAlpha(0.3);
    view->addSubview(handle);
    layout(handle).size({ 40, 6 });
    layout(handle).x(view->centerXAnchor());
    layout(handle).top(view->topAnchor(), 5);

    auto flow = make<UICollectionViewFlowLayout>();
    flow->setScrollDirection(UICollectionViewScrollDirection::vertical);
    // Zero spacing lets a full row fit: four items of 0.25 or eight of 0.125 use up the whole
    // width, and a gap would push the last one to the next row.
    flow->setMinimumInteritemSpacing(0);
    flow->setMinimumLineSpacing(0);

    auto self = std::static_pointer_cast<PickerSheetController>(ref(this));
    collectionView = make<UICollectionView>(view->bounds(), flow);
    // Both identifiers must be registered before the grid dequeues, as dequeuing an unknown one
    // raises an exception.
    collectionView->registerClassForCell(m_cellClass, cellIdentifier);
    collectionView->registerClassForSupplementaryView(m_headerClass, UICollectionElementKindSectionHeader, headerIdentifier);
    collectionView->setBackgroundColor(UIColor::clearColor());
    collectionView->setDataSource(self);
    collectionView->setDelegate(self);
    view->addSubview(collectionView);
    layout(collectionView).top(handle->bottomAnchor(), 5);
    layout(collectionView).leading(view->leadingAnchor());
    layout(collectionView).trailing(view->trailingAnchor());
    layout(collectionView).bottom(view->bottomAnchor());
}

// Neither index is checked: the path must lie within sectionCount and that section's sectionItems.
// The reference points into what sectionItems returns, so it lasts only while that list is
// unchanged.
const std::string& PickerSheetController::itemAt(NSIndexPath indexPath) const
{
    return sectionItems(static_cast<std::size_t>(indexPath.section))[static_cast<std::size_t>(indexPath.row)];
}

long PickerSheetController::numberOfSectionsInCollectionView(UICollectionView*)
{
    return static_cast<long>(sectionCount());
}

long PickerSheetController::numberOfItemsInSection(UICollectionView*, long section)
{
    return static_cast<long>(sectionItems(static_cast<std::size_t>(section)).size());
}

Ref<UICollectionViewCell> PickerSheetController::cellForItemAtIndexPath(UICollectionView* grid, NSIndexPath indexPath)
{
    auto cell = grid->dequeueReusableCellWithReuseIdentifier(cellIdentifier, indexPath);
    cell->setClipsToBounds(true);
    cell->setBackgroundColor(UIColor::clearColor());
    showItem(*cell, itemAt(indexPath));
    return cell;
}

Ref<UICollectionReusableView> PickerSheetController::viewForSupplementaryElementOfKind(UICollectionView* grid, const std::string& kind, NSIndexPath indexPath)
{
    if (kind != UICollectionElementKindSectionHeader)
        return make<UICollectionReusableView>();
    auto view = grid->dequeueReusableSupplementaryViewOfKind(kind, headerIdentifier, indexPath);
    if (auto header = std::dynamic_pointer_cast<PickerSectionHeader>(view))
        header->label->setText(sectionTitle(static_cast<std::size_t>(indexPath.section)));
    return view;
}

std::optional<CGSize> PickerSheetController::referenceSizeForHeaderInSection(UICollectionView* grid, UICollectionViewLayout*, long)
{
    return CGSize { grid->frame().size.width, headerHeight };
}

std::optional<CGSize> PickerSheetController::sizeForItemAtIndexPath(UICollectionView*, UICollectionViewLayout*, NSIndexPath)
{
    // The view's width stands for the grid's, since the grid is pinned to both its sides. With a
    // fraction of 0.25, a width of 400 gives squares of 100.
    CGFloat side = view()->frame().size.width * m_itemWidthFraction;
    return CGSize { side, side };
}

std::optional<UIEdgeInsets> PickerSheetController::insetForSectionAtIndex(UICollectionView*, UICollectionViewLayout*, long)
{
    return UIEdgeInsets { 0, 0, 0, 0 };
}

void PickerSheetController::didHighlightItemAtIndexPath(UICollectionView* grid, NSIndexPath indexPath)
{
    animateCell(*grid, indexPath, 0.2, 0.97, 0.5);
}

void PickerSheetController::didUnhighlightItemAtIndexPath(UICollectionView* grid, NSIndexPath indexPath)
{
    animateCell(*grid, indexPath, 0.6, 1, 1);
}

void PickerSheetController::didSelectItemAtIndexPath(UICollectionView*, NSIndexPath indexPath)
{
    // Copied, so the string handed to choose does not depend on the catalogue staying as it is.
    std::string item = itemAt(indexPath);
    choose(item);
    dismissViewControllerAnimated(true);
}
