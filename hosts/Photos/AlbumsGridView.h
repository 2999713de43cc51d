#pragma once
// The Albums screen's content: the large title "Albums" under the safe area, then a two-column
// grid of square tiles (Recents, Favorites, Videos, Screenshots), each with its cover, name and
// count. A cover is the album's newest item, asked of the image manager at the tile's pixel
// size (a thumbnail, never the full picture); a tile without a cover shows a grey square. Laid
// out by frames in layoutSubviews.
#include "PhotoLibrarySummary.h"

#include <Photos/PhotosTypes.h>
#include <UIKit/UIView.h>

#include <vector>

class UILabel;
class UIImageView;

class AlbumsGridView : public UIView {
public:
    OBJC_CLASS(AlbumsGridView, UIView)

    AlbumsGridView();
    // Tiles in the order given; a cover is asked for again only when its asset changed.
    void showAlbums(const std::vector<AlbumSummary>& albums);

    void layoutSubviews() override;

private:
    struct Tile {
        Ref<UIView> cover;
        Ref<UIImageView> image;
        Ref<UILabel> name;
        Ref<UILabel> count;
        std::string coverIdentifier; // the asset shown or asked for; empty: none
        PHImageRequestID request = PHInvalidImageRequestID;
    };
    Tile makeTile(const std::string& name);
    void showCover(Tile& tile, const Ref<PHAsset>& asset);

    Ref<UILabel> m_title;
    std::vector<Tile> m_tiles;
};
