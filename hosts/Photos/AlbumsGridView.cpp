/*
 * Fills and lays out the album grid in two separate steps: showAlbums changes what the tiles hold,
 * and layoutSubviews gives them their frames. showAlbums makes the tiles still needed, rewrites
 * their texts and hands each key asset to showCover, which starts an image request if the asset
 * differs from the one the tile remembers. The picture arrives through a callback that sets it on
 * the tile's image view.
 */
#include "AlbumsGridView.h"

#include <Photos/PHImageManager.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>

#include <algorithm>

namespace {

constexpr CGFloat margin = 20;
constexpr CGFloat gap = 16;
constexpr CGFloat titleHeight = 41;

} // namespace

AlbumsGridView::AlbumsGridView()
{
    setBackgroundColor(UIColor::systemBackgroundColor());

    m_title = make<UILabel>();
    m_title->setText("Albums");
    m_title->setFont(UIFont::boldSystemFontOfSize(34));
    addSubview(m_title);
}

AlbumsGridView::Tile AlbumsGridView::makeTile(const std::string& name)
{
    Tile tile;
    tile.cover = make<UIView>();
    tile.cover->setBackgroundColor(UIColor::secondarySystemBackgroundColor());
    tile.cover->layer()->setCornerRadius(8);
    tile.cover->setClipsToBounds(true);
    tile.image = make<UIImageView>();
    tile.image->setContentMode(UIViewContentMode::scaleAspectFill);
    tile.cover->addSubview(tile.image);
    tile.name = make<UILabel>();
    tile.name->setText(name);
    tile.name->setFont(UIFont::systemFontOfSize(15));
    tile.count = make<UILabel>();
    tile.count->setFont(UIFont::systemFontOfSize(15));
    tile.count->setTextColor(UIColor::secondaryLabelColor());
    addSubview(tile.cover);
    addSubview(tile.name);
    addSubview(tile.count);
    return tile;
}

void AlbumsGridView::showAlbums(const std::vector<AlbumSummary>& albums)
{
    // The tile count is also the index of the next album without a tile, so tile i belongs to
    // album i. Earlier tiles are reused along with their covers.
    while (m_tiles.size() < albums.size())
        m_tiles.push_back(makeTile(albums[m_tiles.size()].title));
    for (std::size_t i = 0; i < albums.size(); ++i) {
        m_tiles[i].name->setText(albums[i].title);
        m_tiles[i].count->setText(std::to_string(albums[i].count));
        showCover(m_tiles[i], albums[i].keyAsset);
    }
    setNeedsLayout();
}

void AlbumsGridView::showCover(Tile& tile, const Ref<PHAsset>& asset)
{
    std::string identifier = asset ? asset->localIdentifier() : std::string();
    // Two empty identifiers match as well, so a tile that stays without a cover stops here.
    if (identifier == tile.coverIdentifier)
        return;
    auto manager = PHImageManager::defaultManager();
    manager->cancelImageRequest(tile.request);
    tile.request = PHInvalidImageRequestID;
    tile.coverIdentifier = identifier;
    // Cleared so that the previous asset's cover does not stay up while the new one loads.
    tile.image->setImage(nullptr);
    if (!asset)
        return;
    // The tile's side at the screen's scale; before the first layout, the side on this screen.
    CGFloat side = std::max<CGFloat>(tile.cover->bounds().size.width, (UIScreen::mainScreen()->bounds().size.width - 2 * margin - gap) / 2);
    // A screen 390 points wide at scale 3 gives (390 - 40 - 16) / 2 = 167 points, so 501 pixels.
    CGFloat pixels = side * UIScreen::mainScreen()->scale();
    // The callback holds the image view, not the tile, because m_tiles may move its tiles when it
    // grows.
    Weak<UIImageView> view = tile.image;
    tile.request = manager->requestImageForAsset(asset, CGSizeMake(pixels, pixels), PHImageContentMode::aspectFill, nullptr,
        [view](const Ref<UIImage>& image, const PlistDictionary&) {
            if (auto imageView = view.lock(); imageView && image)
                imageView->setImage(image);
        });
}

void AlbumsGridView::layoutSubviews()
{
    CGRect area = bounds();
    CGFloat top = safeAreaInsets().top + 8;
    m_title->setFrame(CGRectMake(margin, top, area.size.width - 2 * margin, titleHeight));

    CGFloat side = std::max<CGFloat>(0, (area.size.width - 2 * margin - gap) / 2);
    CGFloat y = top + titleHeight + 12;
    for (size_t i = 0; i < m_tiles.size(); ++i) {
        auto& tile = m_tiles[i];
        CGFloat x = margin + (i % 2) * (side + gap);
        // Rows are side + 52 apart: the cover, 6 points, two labels of 20 and 6 more. With a side
        // of 167, tile 3 lies at x = 203, 219 below y.
        CGFloat rowY = y + (i / 2) * (side + 52);
        tile.cover->setFrame(CGRectMake(x, rowY, side, side));
        tile.image->setFrame(CGRectMake(0, 0, side, side));
        tile.name->setFrame(CGRectMake(x, rowY + side + 6, side, 20));
        tile.count->setFrame(CGRectMake(x, rowY + side + 26, side, 20));
    }
}
