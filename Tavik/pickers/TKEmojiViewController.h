#pragma once
// The emoji picker: the sticker picker's twin for the emoji catalogue. Emoji are shown as text,
// eight to a line; a tap renders the emoji at a 1024-point font on a transparent background
// (renderEmoji), hands the image to the delegate and dismisses the sheet. A successful load
// writes nothing; a failed one writes its error.
//
// The delegate is owned (it keeps the editor alive while the sheet is up; the editor keeps no
// reference to the sheet). Without a delegate a choice only dismisses the sheet.
//
// Main thread only.
#include <Tavik/pickers/EmojiArray.h>
#include <Tavik/pickers/EmojiPickerDelegate.h>

#include <UIKit/UICollectionView.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIViewController.h>

class TKEmojiViewController : public UIViewController, public UICollectionViewDataSource, public UICollectionViewDelegateFlowLayout {
public:
    OBJC_CLASS(TKEmojiViewController, UIViewController)

    TKEmojiViewController() = default;

    std::vector<EmojiArray> emojis;
    Ref<EmojiPickerDelegate> delegate;
    Ref<UICollectionView> collectionView;

    // The string drawn at a 1024-point system font into an image of its size at the screen's
    // scale, on transparent pixels; an image is always returned (a blank one for text that
    // draws nothing).
    static Ref<UIImage> renderEmoji(const std::string& emoji);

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
