#pragma once
// The sheet the sticker and emoji pickers share. When its view loads it builds a clear view
// over a TKBlurView, reads its catalogue, adds the 40 × 6 grab handle 5 points below the top
// and the grid: a vertical flow layout without spacing or insets, its top 5 points below the
// handle and its other edges on the view's. Each section has a 25-point header as wide as the
// grid with the section's title; an item is a square of `itemWidthFraction` of the view's
// width. A touched cell shrinks to 0.97 and fades to 0.5 over 0.2 s and comes back over 0.6 s.
// A tap hands the item to the picker (choose) and then dismisses the sheet.
//
// A picker says what it reads and how it shows and hands over one item; its catalogue is a
// list of titled sections of strings (sticker names, emoji), which it keeps in its own field.
//
// Main thread only.
#include <UIKit/UICollectionView.h>
#include <UIKit/UIViewController.h>

#include <cstddef>
#include <string>
#include <vector>

class PickerSheetController : public UIViewController, public UICollectionViewDataSource, public UICollectionViewDelegateFlowLayout {
public:
    OBJC_CLASS(PickerSheetController, UIViewController)

    static constexpr const char* cellIdentifier = "cell";
    static constexpr const char* headerIdentifier = "header";
    static constexpr CGFloat headerHeight = 25;

    // The grid, absent until the view is built.
    Ref<UICollectionView> collectionView;

    void viewDidLoad() override;

    // UICollectionViewDataSource
    long numberOfSectionsInCollectionView(UICollectionView*) override;
    long numberOfItemsInSection(UICollectionView*, long section) override;
    Ref<UICollectionViewCell> cellForItemAtIndexPath(UICollectionView* grid, NSIndexPath indexPath) override;
    // A titled header for the section-header kind; an empty view for any other kind.
    Ref<UICollectionReusableView> viewForSupplementaryElementOfKind(UICollectionView* grid, const std::string& kind, NSIndexPath indexPath) override;
    // UICollectionViewDelegateFlowLayout
    std::optional<CGSize> referenceSizeForHeaderInSection(UICollectionView* grid, UICollectionViewLayout*, long) override;
    std::optional<CGSize> sizeForItemAtIndexPath(UICollectionView*, UICollectionViewLayout*, NSIndexPath) override;
    std::optional<UIEdgeInsets> insetForSectionAtIndex(UICollectionView*, UICollectionViewLayout*, long) override;
    // Nothing is animated for a cell that is not on screen.
    void didHighlightItemAtIndexPath(UICollectionView* grid, NSIndexPath indexPath) override;
    void didUnhighlightItemAtIndexPath(UICollectionView* grid, NSIndexPath indexPath) override;
    void didSelectItemAtIndexPath(UICollectionView* grid, NSIndexPath indexPath) override;

protected:
    // `cellClass` and `headerClass` are registered under "cell" and "header".
    PickerSheetController(Class cellClass, Class headerClass, CGFloat itemWidthFraction);

    // Reads the catalogue into the picker's field; runs once, while the view is built.
    virtual void loadCatalogue() = 0;
    virtual std::size_t sectionCount() const = 0;
    virtual const std::string& sectionTitle(std::size_t section) const = 0;
    virtual const std::vector<std::string>& sectionItems(std::size_t section) const = 0;
    // Shows `item` in a dequeued cell of the registered class (already clipping, clear).
    virtual void showItem(UICollectionViewCell& cell, const std::string& item) = 0;
    // Hands the tapped item over; the sheet is dismissed afterwards.
    virtual void choose(const std::string& item) = 0;

private:
    const std::string& itemAt(NSIndexPath indexPath) const;

    Class m_cellClass;
    Class m_headerClass;
    CGFloat m_itemWidthFraction;
};
