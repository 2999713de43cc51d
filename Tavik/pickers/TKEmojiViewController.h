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
#include <Tavik/pickers/PickerSheetController.h>

#include <UIKit/UIImage.h>

class TKEmojiViewController : public PickerSheetController {
public:
    OBJC_CLASS(TKEmojiViewController, PickerSheetController)

    TKEmojiViewController();

    std::vector<EmojiArray> emojis;
    Ref<EmojiPickerDelegate> delegate;

    // The string drawn at a 1024-point system font into an image of its size at the screen's
    // scale, on transparent pixels; an image is always returned (a blank one for text that
    // draws nothing).
    static Ref<UIImage> renderEmoji(const std::string& emoji);

private:
    void loadCatalogue() override;
    std::size_t sectionCount() const override { return emojis.size(); }
    const std::string& sectionTitle(std::size_t section) const override { return emojis[section].Title; }
    const std::vector<std::string>& sectionItems(std::size_t section) const override { return emojis[section].Emojis; }
    void showItem(UICollectionViewCell& cell, const std::string& emoji) override;
    void choose(const std::string& emoji) override;
};
