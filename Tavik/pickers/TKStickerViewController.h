#pragma once
// The sticker picker: a sheet with the sticker catalogue as a grid of square thumbnails, four
// to a line, under section titles. A tap hands the sticker's name to the delegate and
// dismisses the sheet; a swipe down dismisses it without a choice.
//
// The catalogue (PickerCatalogue.h) is read when the view loads; a catalogue that cannot be
// read or decoded leaves an empty grid, its error written to standard output. A sticker whose
// image is missing shows a blank cell that can still be chosen.
//
// The delegate is owned (it keeps the editor alive while the sheet is up; the editor keeps no
// reference to the sheet). Without a delegate a choice only dismisses the sheet.
//
// Main thread only.
#include <Tavik/pickers/StickerArray.h>
#include <Tavik/pickers/StickerPickerDelegate.h>

#include <UIKit/UICollectionView.h>
#include <UIKit/UIViewController.h>

class TKStickerViewController : public UIViewController, public UICollectionViewDataSource, public UICollectionViewDelegateFlowLayout {
public:
    OBJC_CLASS(TKStickerViewController, UIViewController)

    TKStickerViewController() = default;

    std::vector<StickerArray> stickers;
    Ref<UICollectionView> collectionView;
    Ref<StickerPickerDelegate> delegate;

    void viewDidLoad() override;

    // UICollectionViewDataSource
    long numberOfSectionsInCollectionView(UICollectionView*) override;
    long numberOfItemsInSection(UICollectionView*, long section) override;
    Ref<UICollectionViewCell> cellForItemAtIndexPath(UICollectionView* grid, NSIndexPath indexPath) override;
    Ref<UICollectionReusableView> viewForSupplementaryElementOfKind(UICollectionView* grid, const std::string& kind, NSIndexPath indexPath) override;
    // UICollectionViewDelegateFlowLayout
    std::optional<CGSize> referenceSizeForHeaderInSection(UICollectionView* grid, UICollectionViewLayout*, long) override;
    std::optional<CGSize> sizeForItemAtIndexPath(UICollectionView*, UICollectionViewLayout*, NSIndexPath) override;
    std::optional<UIEdgeInsets> insetForSectionAtIndex(UICollectionView*, UICollectionViewLayout*, long) override;
    void didHighlightItemAtIndexPath(UICollectionView* grid, NSIndexPath indexPath) override;
    void didUnhighlightItemAtIndexPath(UICollectionView* grid, NSIndexPath indexPath) override;
    void didSelectItemAtIndexPath(UICollectionView* grid, NSIndexPath indexPath) override;
};
