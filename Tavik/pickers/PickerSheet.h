#pragma once
// What the sticker and emoji pickers share: the screen they build (a clear view over a
// TKBlurView, the 40 × 6 grab handle 5 points below the top, and the grid of a vertical flow
// layout without spacing whose top is 5 points below the handle and whose other edges are the
// view's), the header size, the touch feedback and the supplementary views.
//
// Main thread only.
#include <UIKit/UICollectionView.h>
#include <UIKit/UIViewController.h>

#include <string>

namespace PickerSheet {

inline constexpr const char* cellIdentifier = "cell";
inline constexpr const char* headerIdentifier = "header";
inline constexpr CGFloat headerHeight = 25;

// Builds the screen into the controller's view; `controller` is the grid's data source and
// delegate. loadCatalogue runs between the blur and the handle, as the screen is built.
// Returns the grid.
Ref<UICollectionView> build(UIViewController& controller, const Ref<UICollectionViewDataSource>& dataSource,
    const Ref<UICollectionViewDelegate>& delegate, Class cellClass, Class headerClass, const std::function<void()>& loadCatalogue);

// The header size of every section: the grid's width by 25.
CGSize headerSize(UICollectionView& grid);
// A header of `headerClass` titled `title` for the section-header kind; an empty view for any
// other kind.
Ref<UICollectionReusableView> supplementaryView(UICollectionView& grid, const std::string& kind, NSIndexPath indexPath, const std::string& title);
// The on-screen cell shrinks to 0.97 and fades to 0.5 over 0.2 s; back over 0.6 s. Nothing
// happens for a cell that is not on screen.
void highlight(UICollectionView& grid, NSIndexPath indexPath);
void unhighlight(UICollectionView& grid, NSIndexPath indexPath);

} // namespace PickerSheet
