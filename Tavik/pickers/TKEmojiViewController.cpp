/*
 * Fills the shared sheet with emoji and turns the chosen one into an image. The base class calls
 * loadCatalogue while building the view and showItem for each cell it hands out; a tap reaches
 * choose, which draws the emoji through renderEmoji and passes the image to the delegate.
 */
#include <Tavik/pickers/TKEmojiViewController.h>

#include <Tavik/pickers/PickerCatalogue.h>
#include <Tavik/pickers/PickerCells.h>
#include <Tavik/pickers/PickerSectionHeader.h>

#include <UIKit/NSAttributedString.h>
#include <UIKit/UIGraphics.h>

TKEmojiViewController::TKEmojiViewController()
    : PickerSheetController(EmojiCell::classObject(), EmojiSectionHeader::classObject(), 0.125)
{
}

void TKEmojiViewController::loadCatalogue()
{
    emojis = PickerCatalogue::load<EmojiArray>(PickerCatalogue::emojiCatalogue, PickerCatalogue::Trace::nothing);
}

Ref<UIImage> TKEmojiViewController::renderEmoji(const std::string& emoji)
{
    NSAttributes attributes { { NSFontAttributeName, UIFont::systemFontOfSize(1024) } };
    CGSize size = NSStringSizeWithAttributes(emoji, attributes);
    // False keeps the alpha channel, and scale 0 means the screen's own: at scale 3, a size of 100
    // points becomes 300 pixels.
    UIGraphicsBeginImageContextWithOptions(size, false, 0);
    UIColorSet(UIColor::clearColor());
    UIRectFill({ CGPointZero, size });
    NSStringDrawAtPoint(emoji, CGPointZero, attributes);
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    // Ended before the early return, so the context is closed on both paths.
    UIGraphicsEndImageContext();
    if (image)
        return image;
    // The device's empty UIImage; here a single transparent pixel, the smallest image there is.
    UIGraphicsBeginImageContextWithOptions({ 1, 1 }, false, 1);
    image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

void TKEmojiViewController::showItem(UICollectionViewCell& cell, const std::string& emoji)
{
    // The cast relies on the constructor having passed EmojiCell as the cell class.
    static_cast<EmojiCell&>(cell).emoji->setText(emoji);
}

void TKEmojiViewController::choose(const std::string& emoji)
{
    // Rendered once per choice, never per cell: the image is large.
    auto image = renderEmoji(emoji);
    if (delegate)
        delegate->didSelectEmoji(image);
}
