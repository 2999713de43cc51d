#include "AlbumsGridView.h"

#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>

#include <algorithm>

namespace {

const char* const albumNames[] = { "Recents", "Favorites", "Videos", "Screenshots" };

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

    for (const char* albumName : albumNames) {
        Tile tile;
        tile.cover = make<UIView>();
        tile.cover->setBackgroundColor(UIColor::secondarySystemBackgroundColor());
        tile.cover->layer()->setCornerRadius(8);
        tile.cover->setClipsToBounds(true);
        tile.image = make<UIImageView>();
        tile.image->setContentMode(UIViewContentMode::scaleAspectFill);
        tile.cover->addSubview(tile.image);
        tile.name = make<UILabel>();
        tile.name->setText(albumName);
        tile.name->setFont(UIFont::systemFontOfSize(15));
        tile.count = make<UILabel>();
        tile.count->setText("0");
        tile.count->setFont(UIFont::systemFontOfSize(15));
        tile.count->setTextColor(UIColor::secondaryLabelColor());
        addSubview(tile.cover);
        addSubview(tile.name);
        addSubview(tile.count);
        m_tiles.push_back(std::move(tile));
    }
}

void AlbumsGridView::showAlbums(const PhotoLibrarySummary& summary)
{
    m_tiles[0].count->setText(std::to_string(summary.itemCount));
    m_tiles[2].count->setText(std::to_string(summary.videoCount));
    if (summary.newestPhoto != m_shownCover) {
        m_shownCover = summary.newestPhoto;
        // A cover that cannot be read leaves the grey square.
        m_tiles[0].image->setImage(summary.newestPhoto ? UIImage::imageWithContentsOfFile(*summary.newestPhoto) : nullptr);
    }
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
        CGFloat rowY = y + (i / 2) * (side + 52);
        tile.cover->setFrame(CGRectMake(x, rowY, side, side));
        tile.image->setFrame(CGRectMake(0, 0, side, side));
        tile.name->setFrame(CGRectMake(x, rowY + side + 6, side, 20));
        tile.count->setFrame(CGRectMake(x, rowY + side + 26, side, 20));
    }
}
