#pragma once
// One item of the Library grid: the asset's square thumbnail (aspect fill, cropped) and, for a
// video, its duration at the bottom right ("0:03"). The thumbnail is asked of the image manager
// at the cell's pixel size; a cell reused for another item cancels the request it no longer
// needs and ignores late answers for the asset it showed before.
#include <Photos/PHAsset.h>
#include <Photos/PhotosTypes.h>
#include <UIKit/UICollectionViewCell.h>

#include <string>

class UIImageView;
class UILabel;

class LibraryGridCell : public UICollectionViewCell {
public:
    OBJC_CLASS(LibraryGridCell, UICollectionViewCell)

    LibraryGridCell();

    void showAsset(const Ref<PHAsset>& asset, CGSize thumbnailPixels);
    const std::string& representedAssetIdentifier() const { return m_identifier; }
    const Ref<UIImageView>& imageView() const { return m_imageView; }
    const Ref<UILabel>& durationLabel() const { return m_duration; }

    void prepareForReuse() override;
    void layoutSubviews() override;

    // "m:ss", or "h:mm:ss" from an hour on; seconds rounded to the nearest.
    static std::string durationText(double seconds);

private:
    Ref<UIImageView> m_imageView;
    Ref<UILabel> m_duration;
    std::string m_identifier;
    PHImageRequestID m_request = PHInvalidImageRequestID;
};
