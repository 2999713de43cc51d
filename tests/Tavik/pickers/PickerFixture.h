#pragma once
// A key window on the default profile with a root controller to present the pickers from, on
// a fresh device that holds the generated catalogues and stickers (or catalogues a test writes
// itself), the manual clock and the printed lines.
#include <support/KeyWindowDevice.h>

#include <Tavik/pickers/PickerCatalogue.h>

#include <UIKit/UICollectionView.h>
#include <UIKit/UIImage.h>
#include <UIKit/UITouchSynthesis.h>
#include <UIKit/UIPresentationController.h>

#include <filesystem>
#include <string>
#include <vector>

struct PickerFixture : KeyWindowDevice<> {
    // The build's catalogues and stickers, copied onto this device.
    void installGeneratedAssets() const
    {
        auto target = std::filesystem::path(host(PickerCatalogue::assetsFolder));
        std::filesystem::create_directories(target);
        std::filesystem::copy(TAVIK_STAGED_ASSETS, target, std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }

    // Presents the picker as the editor does (default style, animated) and lets it arrive.
    template<class Picker>
    void present(const Ref<Picker>& picker)
    {
        root->presentViewController(picker, true);
        advance(0.3);
        picker->view()->layoutIfNeeded();
    }

    // The centre of an item's cell in window points.
    static CGPoint centreOf(UICollectionView& grid, NSIndexPath indexPath)
    {
        auto attributes = grid.collectionViewLayout()->layoutAttributesForItemAtIndexPath(indexPath);
        EXPECT_TRUE(attributes);
        CGRect frame = attributes ? attributes->frame : CGRectZero;
        return grid.convertPointToView({ CGRectGetMidX(frame), CGRectGetMidY(frame) }, nullptr);
    }

    std::vector<std::string> printed() const { return log.lines(); }
};
