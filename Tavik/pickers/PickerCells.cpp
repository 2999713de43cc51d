/*
 * Each cell creates its one content view in the constructor and keeps it, so reuse only has to
 * empty that view.
 */
#include <Tavik/pickers/PickerCells.h>

#include <Tavik/ui/ViewLayout.h>

StickerCell::StickerCell(CGRect frame)
    : UICollectionViewCell(frame)
    , icon(make<UIImageView>())
{
    icon->setContentMode(UIViewContentMode::scaleAspectFit);
    addSubview(icon);
    layout(icon).fill();
}

void StickerCell::prepareForReuse()
{
    UICollectionViewCell::prepareForReuse();
    icon->setImage(nullptr);
}

EmojiCell::EmojiCell(CGRect frame)
    : UICollectionViewCell(frame)
    , emoji(make<UILabel>())
{
    emoji->setTextAlignment(NSTextAlignment::center);
    emoji->setTextColor(UIColor::labelColor());
    emoji->setFont(UIFont::systemFontOfSize(30, UIFontWeightSemibold));
    // Added before the layout call, since constraints to the cell's anchors need both views in one
    // hierarchy.
    addSubview(emoji);
    layout(emoji).x(centerXAnchor(), centerYAnchor());
}

void EmojiCell::prepareForReuse()
{
    UICollectionViewCell::prepareForReuse();
    // Keeps the previous item's emoji from showing until new text is set.
    emoji->setText("");
}
