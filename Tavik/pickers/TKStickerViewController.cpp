#include <Tavik/pickers/TKStickerViewController.h>

#include <Tavik/pickers/PickerCatalogue.h>
#include <Tavik/pickers/PickerCells.h>
#include <Tavik/pickers/PickerSectionHeader.h>

TKStickerViewController::TKStickerViewController()
    : PickerSheetController(StickerCell::classObject(), StickerSectionHeader::classObject(), 0.25)
{
}

void TKStickerViewController::loadCatalogue()
{
    stickers = PickerCatalogue::load<StickerArray>(PickerCatalogue::stickersCatalogue, PickerCatalogue::Trace::decoded);
}

void TKStickerViewController::showItem(UICollectionViewCell& cell, const std::string& name)
{
    // The image is read from disk each time a cell is shown: there is no cache.
    static_cast<StickerCell&>(cell).icon->setImage(PickerCatalogue::stickerImage(name));
}

void TKStickerViewController::choose(const std::string& name)
{
    if (delegate)
        delegate->didSelectSticker(name);
}
