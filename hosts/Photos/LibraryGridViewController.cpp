/*
 * Shows the library's assets in a three-column collection view and keeps it in step with library
 * changes. viewDidLoad builds the grid and the empty-library label, fetches the assets and then
 * registers as a change observer; the layout pass sizes the items and makes the opening scroll to
 * the end. m_assets is the one source for counts, cells and the viewer opened by a tap. A change
 * is passed to the main queue, where applyChange replaces m_assets and reloads the grid.
 */
#include "LibraryGridViewController.h"

#include "AssetViewerController.h"
#include "LibraryGridCell.h"

#include <Dispatch/DispatchQueue.h>
#include <Photos/PHAsset.h>
#include <Photos/PHPhotoLibrary.h>
#include <UIKit/UICollectionViewLayout.h>
#include <UIKit/UIFont.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>

#include <algorithm>
#include <cmath>

namespace {

const char* const cellIdentifier = "asset";

// The sort is ascending, which puts the newest asset at the last index; the scrolling to the end
// relies on that order.
Ref<PHFetchResult> libraryByCreationDate()
{
    auto options = make<PHFetchOptions>();
    options->setSortDescriptors({ NSSortDescriptor::sortDescriptorWithKey("creationDate", true) });
    return PHAsset::fetchAssetsWithOptions(options);
}

} // namespace

LibraryGridViewController::LibraryGridViewController()
{
    setTitle("Library");
}

LibraryGridViewController::~LibraryGridViewController()
{
    PHPhotoLibrary::sharedPhotoLibrary()->unregisterChangeObserver(this);
}

void LibraryGridViewController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::systemBackgroundColor());
    auto layout = make<UICollectionViewFlowLayout>();
    layout->setMinimumLineSpacing(spacing);
    layout->setMinimumInteritemSpacing(spacing);
    m_grid = make<UICollectionView>(view()->bounds(), layout);
    m_grid->setBackgroundColor(UIColor::systemBackgroundColor());
    m_grid->registerClassForCell(LibraryGridCell::classObject(), cellIdentifier);
    m_grid->setDataSource(ref(this));
    m_grid->setDelegate(ref(this));
    view()->addSubview(m_grid);

    m_empty = make<UILabel>();
    m_empty->setText("No Photos or Videos");
    m_empty->setFont(UIFont::boldSystemFontOfSize(22));
    m_empty->setTextColor(UIColor::secondaryLabelColor());
    m_empty->setTextAlignment(NSTextAlignment::center);
    view()->addSubview(m_empty);

    m_assets = libraryByCreationDate();
    m_empty->setHidden(m_assets->count() > 0);
    PHPhotoLibrary::sharedPhotoLibrary()->registerChangeObserver(ref(this));
}

CGSize LibraryGridViewController::itemSize() const
{
    // With a width of 390 a side is (390 - 2) / 3, about 129.33. Before the grid exists the width
    // is 0 and the formula goes negative, so the result is held at 1 or more.
    CGFloat width = m_grid ? m_grid->bounds().size.width : 0;
    // Exactly three to a row: every row has the same one-point gaps.
    CGFloat side = (width - spacing * (columns - 1)) / columns;
    return CGSizeMake(std::max<CGFloat>(side, 1), std::max<CGFloat>(side, 1));
}

void LibraryGridViewController::viewDidLayoutSubviews()
{
    UIViewController::viewDidLayoutSubviews();
    m_grid->setFrame(view()->bounds());
    m_empty->setFrame(CGRectMake(0, view()->bounds().size.height / 2 - 20, view()->bounds().size.width, 40));
    auto layout = std::static_pointer_cast<UICollectionViewFlowLayout>(m_grid->collectionViewLayout());
    // The layout is touched only when the size differs, so a pass at an unchanged width leaves it
    // alone.
    if (!(layout->itemSize() == itemSize()))
        layout->setItemSize(itemSize());
    // The opening scroll happens once, and waits until there are assets and a real height to
    // scroll within. The flag is set first because scrollToEnd itself forces a layout of the grid.
    if (!m_scrolledToEnd && m_assets->count() > 0 && view()->bounds().size.height > 0) {
        m_scrolledToEnd = true;
        scrollToEnd();
    }
}

bool LibraryGridViewController::isShowingEnd() const
{
    UIEdgeInsets inset = m_grid->adjustedContentInset();
    CGFloat end = m_grid->contentSize().height + inset.bottom - m_grid->bounds().size.height;
    // One point of slack absorbs fractional row heights. Content shorter than the grid makes the
    // end negative, so an unscrolled short grid also counts as showing its end.
    return m_grid->contentOffset().y >= end - 1;
}

void LibraryGridViewController::scrollToEnd()
{
    // The content size is read just below, so pending layout, such as that after reloadData, has
    // to be done first.
    m_grid->layoutIfNeeded();
    UIEdgeInsets inset = m_grid->adjustedContentInset();
    CGFloat end = m_grid->contentSize().height + inset.bottom - m_grid->bounds().size.height;
    // The lower bound keeps short content at the top. With content 300 high, a grid of 800 and
    // insets of 100 above and 80 below, the end is -420 and the offset becomes -100.
    m_grid->setContentOffset(CGPointMake(m_grid->contentOffset().x, std::max(end, -inset.top)));
}

long LibraryGridViewController::numberOfItemsInSection(UICollectionView*, long)
{
    return long(m_assets->count());
}

Ref<UICollectionViewCell> LibraryGridViewController::cellForItemAtIndexPath(UICollectionView* collectionView, NSIndexPath indexPath)
{
    // The cast holds because viewDidLoad registers LibraryGridCell for this identifier.
    auto cell = std::static_pointer_cast<LibraryGridCell>(collectionView->dequeueReusableCellWithReuseIdentifier(cellIdentifier, indexPath));
    CGFloat scale = UIScreen::mainScreen()->scale();
    CGSize size = itemSize();
    // The image manager is asked in pixels while the layout works in points: a side of 130 at
    // scale 3 asks for 390.
    cell->showAsset(m_assets->objectAtIndex(std::size_t(indexPath.item())), CGSizeMake(size.width * scale, size.height * scale));
    return cell;
}

void LibraryGridViewController::didSelectItemAtIndexPath(UICollectionView* collectionView, NSIndexPath indexPath)
{
    collectionView->deselectItemAtIndexPath(indexPath);
    // The index has meaning only within this fetch result, so the viewer is given both together.
    auto viewer = make<AssetViewerController>(m_assets, std::size_t(indexPath.item()));
    viewer->setModalPresentationStyle(UIModalPresentationStyle::fullScreen);
    presentViewController(viewer, true);
}

void LibraryGridViewController::photoLibraryDidChange(const Ref<PHChange>& change)
{
    // A weak reference lets the controller go away while the block is queued; the change is then
    // dropped.
    Weak<LibraryGridViewController> weak = ref(this);
    DispatchQueue::main()->async([weak, change] {
        if (auto self = weak.lock())
            self->applyChange(change);
    });
}

void LibraryGridViewController::applyChange(const Ref<PHChange>& change)
{
    // No details means that the change does not affect this fetch result, so the grid and its
    // scroll position stay as they are.
    auto details = change->changeDetailsForFetchResult(m_assets);
    if (!details)
        return;
    // Asked before the reload, since added rows move the end down and the old offset would no
    // longer count as being there.
    bool followEnd = isShowingEnd();
    m_assets = details->fetchResultAfterChanges();
    m_empty->setHidden(m_assets->count() > 0);
    m_grid->reloadData();
    if (followEnd)
        scrollToEnd();
}
