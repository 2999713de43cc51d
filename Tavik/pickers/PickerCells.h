#pragma once
// The pickers' cells. StickerCell shows a sticker's image aspect-fit over the whole cell;
// EmojiCell shows the emoji as text (labelColor, the system font of 30 points, semibold)
// centred at its natural size. Reuse clears what the previous item showed.
#include <UIKit/UICollectionViewCell.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>

class StickerCell : public UICollectionViewCell {
public:
    OBJC_CLASS(StickerCell, UICollectionViewCell)

    StickerCell() : StickerCell(CGRectZero) { }
    explicit StickerCell(CGRect frame);

    Ref<UIImageView> icon;

    void prepareForReuse() override;
};

class EmojiCell : public UICollectionViewCell {
public:
    OBJC_CLASS(EmojiCell, UICollectionViewCell)

    EmojiCell() : EmojiCell(CGRectZero) { }
    explicit EmojiCell(CGRect frame);

    Ref<UILabel> emoji;

    void prepareForReuse() override;
};
