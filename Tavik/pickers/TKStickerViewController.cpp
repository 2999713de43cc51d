#include <Tavik/pickers/TKStickerViewController.h>

#include <Tavik/pickers/PickerCatalogue.h>
#include <Tavik/pickers/PickerCells.h>
#include <Tavik/pickers/PickerSectionHeader.h>
#include <Tavik/pickers/PickerSheet.h>

void TKStickerViewController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    auto self = std::static_pointer_cast<TKStickerViewController>(ref(this));
    collectionView = PickerSheet::build(*this, self, self, StickerCell::classObject(), StickerSectionHeader::classObject(), [this] {
        stickers = PickerCatalogue::load<StickerArray>(PickerCatalogue::stickersCatalogue, PickerCatalogue::Trace::decoded);
    });
}

long TKStickerViewController::numberOfSectionsInCollectionView(UICollectionView*)
{
    return static_cast<long>(stickers.size());
}

long TKStickerViewController::numberOfItemsInSection(UICollectionView*, long section)
{
    return static_cast<long>(stickers[static_cast<size_t>(section)].Stickers.size());
}

Ref<UICollectionViewCell> TKStickerViewController::cellForItemAtIndexPath(UICollectionView* grid, NSIndexPath indexPath)
{
    auto cell = std::static_pointer_cast<StickerCell>(grid->dequeueReusableCellWithReuseIdentifier(PickerSheet::cellIdentifier, indexPath));
    cell->setClipsToBounds(true);
    cell->setBackgroundColor(UIColor::clearColor());
    const auto& name = stickers[static_cast<size_t>(indexPath.section)].Stickers[static_cast<size_t>(indexPath.row)];
    cell->icon->setImage(PickerCatalogue::stickerImage(name));
    return cell;
}

Ref<UICollectionReusableView> TKStickerViewController::viewForSupplementaryElementOfKind(UICollectionView* grid, const std::string& kind, NSIndexPath indexPath)
{
    return PickerSheet::supplementaryView(*grid, kind, indexPath, stickers[static_cast<size_t>(indexPath.section)].Title);
}

std::optional<CGSize> TKStickerViewController::referenceSizeForHeaderInSection(UICollectionView* grid, UICollectionViewLayout*, long)
{
    return PickerSheet::headerSize(*grid);
}

std::optional<CGSize> TKStickerViewController::sizeForItemAtIndexPath(UICollectionView*, UICollectionViewLayout*, NSIndexPath)
{
    CGFloat side = view()->frame().size.width * 0.25;
    return CGSize { side, side };
}

std::optional<UIEdgeInsets> TKStickerViewController::insetForSectionAtIndex(UICollectionView*, UICollectionViewLayout*, long)
{
    return UIEdgeInsets { 0, 0, 0, 0 };
}

void TKStickerViewController::didHighlightItemAtIndexPath(UICollectionView* grid, NSIndexPath indexPath)
{
    PickerSheet::highlight(*grid, indexPath);
}

void TKStickerViewController::didUnhighlightItemAtIndexPath(UICollectionView* grid, NSIndexPath indexPath)
{
    PickerSheet::unhighlight(*grid, indexPath);
}

void TKStickerViewController::didSelectItemAtIndexPath(UICollectionView*, NSIndexPath indexPath)
{
    std::string name = stickers[static_cast<size_t>(indexPath.section)].Stickers[static_cast<size_t>(indexPath.row)];
    if (delegate)
        delegate->didSelectSticker(name);
    dismissViewControllerAnimated(true);
}
