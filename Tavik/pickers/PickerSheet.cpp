/*
 * Assembles a picker screen inside a controller's view and supplies the pieces its grid asks for
 * later. build stacks the views, has the callback fill the catalogue and returns a grid wired to
 * the given data source and delegate. supplementaryView dequeues under the header identifier that
 * build registered, so it needs a grid made by build. The two touch effects share one animation
 * helper, and no state is kept between calls.
 */
#include <Tavik/pickers/PickerSheet.h>

#include <Tavik/camera/TKBlurView.h>
#include <Tavik/pickers/PickerSectionHeader.h>
#include <Tavik/ui/ViewLayout.h>

namespace PickerSheet {

namespace {

void animateCell(UICollectionView& grid, NSIndexPath indexPath, double duration, CGFloat scale, CGFloat alpha)
{
    auto cell = grid.cellForItemAtIndexPath(indexPath);
    if (!cell)
        return;
    // The animation block runs before this call returns, so it can hold the locals by reference.
    UIView::animateWithDuration(duration, 0, UIViewAnimationOptionCurveEaseOut, [&] {
        cell->setTransform(CGAffineTransformMakeScale(scale, scale));
        cell->setAlpha(alpha);
    }, nullptr);
}

} // namespace

Ref<UICollectionView> build(UIViewController& controller, const Ref<UICollectionViewDataSource>& dataSource,
    const Ref<UICollectionViewDelegate>& delegate, Class cellClass, Class headerClass, const std::function<void()>& loadCatalogue)
{
    auto& view = controller.view();
    view->setBackgroundColor(UIColor::clearColor());

    auto blur = make<TKBlurView>();
    view->insertSubview(blur, 0);
    layout(blur).fill();

    // Runs before the grid exists, so the data source has its sections ready when the grid first
    // asks for counts.
    loadCatalogue();

    auto handle = make<UIView>();
    // Half the handle's height of 6, which makes its ends round.
    handle->layer()->setCornerRadius(3);
    handle->setBackgroundColor(UIColor::grayColor());
    handle->setAlpha(0.3);
    view->addSubview(handle);
    layout(handle).size({ 40, 6 });
    layout(handle).x(view->centerXAnchor());
    layout(handle).top(view->topAnchor(), 5);

    auto flow = make<UICollectionViewFlowLayout>();
    flow->setScrollDirection(UICollectionViewScrollDirection::vertical);
    flow->setMinimumInteritemSpacing(0);
    flow->setMinimumLineSpacing(0);

    auto grid = make<UICollectionView>(view->bounds(), flow);
    grid->registerClassForCell(cellClass, cellIdentifier);
    grid->registerClassForSupplementaryView(headerClass, UICollectionElementKindSectionHeader, headerIdentifier);
    grid->setBackgroundColor(UIColor::clearColor());
    grid->setDataSource(dataSource);
    grid->setDelegate(delegate);
    view->addSubview(grid);
    layout(grid).top(handle->bottomAnchor(), 5);
    layout(grid).leading(view->leadingAnchor());
    layout(grid).trailing(view->trailingAnchor());
    layout(grid).bottom(view->bottomAnchor());
    return grid;
}

CGSize headerSize(UICollectionView& grid)
{
    return { grid.frame().size.width, headerHeight };
}

Ref<UICollectionReusableView> supplementaryView(UICollectionView& grid, const std::string& kind, NSIndexPath indexPath, const std::string& title)
{
    if (kind != UICollectionElementKindSectionHeader)
        return make<UICollectionReusableView>();
    auto view = grid.dequeueReusableSupplementaryViewOfKind(kind, headerIdentifier, indexPath);
    // A reused header still carries its former title, so the text is set after each dequeue. A
    // header class not derived from PickerSectionHeader comes back untitled.
    if (auto header = std::dynamic_pointer_cast<PickerSectionHeader>(view))
        header->label->setText(title);
    return view;
}

void highlight(UICollectionView& grid, NSIndexPath indexPath) { animateCell(grid, indexPath, 0.2, 0.97, 0.5); }
void unhighlight(UICollectionView& grid, NSIndexPath indexPath) { animateCell(grid, indexPath, 0.6, 1, 1); }

} // namespace PickerSheet
