#include <Tavik/pickers/TKEmojiViewController.h>

#include <Tavik/pickers/PickerCatalogue.h>
#include <Tavik/pickers/PickerCells.h>
#include <Tavik/pickers/PickerSectionHeader.h>
#include <Tavik/pickers/PickerSheet.h>

#include <UIKit/NSAttributedString.h>
#include <UIKit/UIGraphics.h>

void TKEmojiViewController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    auto self = std::static_pointer_cast<TKEmojiViewController>(ref(this));
    collectionView = PickerSheet::build(*this, self, self, EmojiCell::classObject(), EmojiSectionHeader::classObject(), [this] {
        emojis = PickerCatalogue::load<EmojiArray>(PickerCatalogue::emojiCatalogue, PickerCatalogue::Trace::nothing);
    });
}

Ref<UIImage> TKEmojiViewController::renderEmoji(const std::string& emoji)
{
    NSAttributes attributes { { NSFontAttributeName, UIFont::systemFontOfSize(1024) } };
    CGSize size = NSStringSizeWithAttributes(emoji, attributes);
    UIGraphicsBeginImageContextWithOptions(size, false, 0);
    UIColorSet(UIColor::clearColor());
    UIRectFill({ CGPointZero, size });
    NSStringDrawAtPoint(emoji, CGPointZero, attributes);
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    if (image)
        return image;
    // The device's empty UIImage; here a single transparent pixel, the smallest image there is.
    UIGraphicsBeginImageContextWithOptions({ 1, 1 }, false, 1);
    image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

long TKEmojiViewController::numberOfSectionsInCollectionView(UICollectionView*)
{
    return static_cast<long>(emojis.size());
}

long TKEmojiViewController::numberOfItemsInSection(UICollectionView*, long section)
{
    return static_cast<long>(emojis[static_cast<size_t>(section)].Emojis.size());
}

Ref<UICollectionViewCell> TKEmojiViewController::cellForItemAtIndexPath(UICollectionView* grid, NSIndexPath indexPath)
{
    auto cell = std::static_pointer_cast<EmojiCell>(grid->dequeueReusableCellWithReuseIdentifier(PickerSheet::cellIdentifier, indexPath));
    cell->setClipsToBounds(true);
    cell->setBackgroundColor(UIColor::clearColor());
    cell->emoji->setText(emojis[static_cast<size_t>(indexPath.section)].Emojis[static_cast<size_t>(indexPath.row)]);
    return cell;
}

Ref<UICollectionReusableView> TKEmojiViewController::viewForSupplementaryElementOfKind(UICollectionView* grid, const std::string& kind, NSIndexPath indexPath)
{
    return PickerSheet::supplementaryView(*grid, kind, indexPath, emojis[static_cast<size_t>(indexPath.section)].Title);
}

std::optional<CGSize> TKEmojiViewController::referenceSizeForHeaderInSection(UICollectionView* grid, UICollectionViewLayout*, long)
{
    return PickerSheet::headerSize(*grid);
}

std::optional<CGSize> TKEmojiViewController::sizeForItemAtIndexPath(UICollectionView*, UICollectionViewLayout*, NSIndexPath)
{
    CGFloat side = view()->frame().size.width * 0.125;
    return CGSize { side, side };
}

std::optional<UIEdgeInsets> TKEmojiViewController::insetForSectionAtIndex(UICollectionView*, UICollectionViewLayout*, long)
{
    return UIEdgeInsets { 0, 0, 0, 0 };
}

void TKEmojiViewController::didHighlightItemAtIndexPath(UICollectionView* grid, NSIndexPath indexPath)
{
    PickerSheet::highlight(*grid, indexPath);
}

void TKEmojiViewController::didUnhighlightItemAtIndexPath(UICollectionView* grid, NSIndexPath indexPath)
{
    PickerSheet::unhighlight(*grid, indexPath);
}

void TKEmojiViewController::didSelectItemAtIndexPath(UICollectionView*, NSIndexPath indexPath)
{
    const std::string& emoji = emojis[static_cast<size_t>(indexPath.section)].Emojis[static_cast<size_t>(indexPath.row)];
    auto image = renderEmoji(emoji);
    if (delegate)
        delegate->didSelectEmoji(image);
    dismissViewControllerAnimated(true);
}
