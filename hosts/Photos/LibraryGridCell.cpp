/*
 * Shows one asset in a grid cell that is used again and again as the grid scrolls. showAsset notes
 * the asset's identifier, sets the duration label and starts an image request, whose callback sets
 * the picture only while that identifier is still the cell's. prepareForReuse cancels the request
 * and clears the identifier, so a late answer finds no match.
 */
#include "LibraryGridCell.h"

#include <Photos/PHImageManager.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>

#include <cmath>
#include <cstdio>

LibraryGridCell::LibraryGridCell()
{
    contentView()->setBackgroundColor(UIColor::secondarySystemBackgroundColor());
    contentView()->setClipsToBounds(true);
    m_imageView = make<UIImageView>();
    m_imageView->setContentMode(UIViewContentMode::scaleAspectFill);
    m_imageView->setClipsToBounds(true);
    contentView()->addSubview(m_imageView);
    m_duration = make<UILabel>();
    m_duration->setFont(UIFont::boldSystemFontOfSize(12));
    m_duration->setTextColor(UIColor::whiteColor());
    m_duration->setTextAlignment(NSTextAlignment::right);
    m_duration->setHidden(true);
    contentView()->addSubview(m_duration);
}

std::string LibraryGridCell::durationText(double seconds)
{
    // Rounding comes before the split into units, so 59.6 becomes 60 and reads "1:00", not "0:60".
    // Negative lengths count as 0.
    long total = std::lround(std::max(0.0, seconds));
    char text[32];
    // 3725 seconds gives "1:02:05": 3725 / 3600 is 1, 62 % 60 is 2, and 5 seconds remain.
    if (total >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
    return text;
}

void LibraryGridCell::showAsset(const Ref<PHAsset>& asset, CGSize thumbnailPixels)
{
    std::string identifier = asset ? asset->localIdentifier() : std::string();
    // The same asset is left alone once its picture is up; while there is none, the request is
    // started again.
    if (identifier == m_identifier && m_imageView->image())
        return;
    auto manager = PHImageManager::defaultManager();
    manager->cancelImageRequest(m_request);
    // Set before the request starts, because the callback compares against it and would drop an
    // answer that came during the call.
    m_identifier = identifier;
    m_imageView->setImage(nullptr);
    bool video = asset && asset->mediaType() == PHAssetMediaType::Video;
    m_duration->setHidden(!video);
    m_duration->setText(video ? durationText(asset->duration()) : std::string());
    if (!asset)
        return;
    // The callback holds the cell weakly, so a pending request does not keep a discarded cell
    // alive.
    Weak<LibraryGridCell> weak = std::static_pointer_cast<LibraryGridCell>(shared_from_this());
    m_request = manager->requestImageForAsset(asset, thumbnailPixels, PHImageContentMode::aspectFill, nullptr,
        [weak, identifier](const Ref<UIImage>& image, const PlistDictionary&) {
            auto cell = weak.lock();
            if (cell && image && cell->m_identifier == identifier)
                cell->m_imageView->setImage(image);
        });
}

void LibraryGridCell::prepareForReuse()
{
    UICollectionViewCell::prepareForReuse();
    PHImageManager::defaultManager()->cancelImageRequest(m_request);
    m_request = PHInvalidImageRequestID;
    m_identifier.clear();
    m_imageView->setImage(nullptr);
    m_duration->setHidden(true);
}

void LibraryGridCell::layoutSubviews()
{
    UICollectionViewCell::layoutSubviews();
    CGRect b = contentView()->bounds();
    m_imageView->setFrame(b);
    // The label keeps 4 points free at the left and bottom and 5 at the right.
    m_duration->setFrame(CGRectMake(4, b.size.height - 20, b.size.width - 9, 16));
}
