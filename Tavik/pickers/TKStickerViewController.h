#pragma once
// The sticker picker: a sheet with the sticker catalogue as a grid of square thumbnails, four
// to a line, under section titles. A tap hands the sticker's name to the delegate and
// dismisses the sheet; a swipe down dismisses it without a choice.
//
// The catalogue (PickerCatalogue.h) is read when the view loads; a catalogue that cannot be
// read or decoded leaves an empty grid, its error written to standard output, and a decoded
// one is written out as a debugging trace. A sticker whose image is missing shows a blank
// cell that can still be chosen.
//
// The delegate is owned (it keeps the editor alive while the sheet is up; the editor keeps no
// reference to the sheet). Without a delegate a choice only dismisses the sheet.
//
// Main thread only.
#include <Tavik/pickers/PickerSheetController.h>
#include <Tavik/pickers/StickerArray.h>
#include <Tavik/pickers/StickerPickerDelegate.h>

class TKStickerViewController : public PickerSheetController {
public:
    OBJC_CLASS(TKStickerViewController, PickerSheetController)

    TKStickerViewController();

    std::vector<StickerArray> stickers;
    Ref<StickerPickerDelegate> delegate;

private:
    void loadCatalogue() override;
    std::size_t sectionCount() const override { return stickers.size(); }
    const std::string& sectionTitle(std::size_t section) const override { return stickers[section].Title; }
    const std::vector<std::string>& sectionItems(std::size_t section) const override { return stickers[section].Stickers; }
    void showItem(UICollectionViewCell& cell, const std::string& name) override;
    void choose(const std::string& name) override;
};
