#pragma once
// The Albums screen's content: the large title "Albums" under the safe area, then a two-column
// grid of square tiles (Recents, Favorites, Videos, Screenshots), each with its cover, name and
// count. The Recents cover is the newest photo of the library; a tile without a cover shows a
// grey square. Laid out by frames in layoutSubviews.
#include "PhotoLibrarySummary.h"

#include <UIKit/UIView.h>

#include <vector>

class UILabel;
class UIImageView;

class AlbumsGridView : public UIView {
public:
    OBJC_CLASS(AlbumsGridView, UIView)

    AlbumsGridView();
    void showAlbums(const PhotoLibrarySummary& summary);

    void layoutSubviews() override;

private:
    struct Tile {
        Ref<UIView> cover;
        Ref<UIImageView> image;
        Ref<UILabel> name;
        Ref<UILabel> count;
    };
    Ref<UILabel> m_title;
    std::vector<Tile> m_tiles;
    std::optional<std::string> m_shownCover;
};
