#pragma once
// What the Albums screen shows of the photo library: its smart albums (Recents, Favorites,
// Videos, Screenshots) with their counts and the asset each shows as its cover, read through the
// Photos framework. An unreadable library gives albums with no items. Any thread.
#include <Photos/PHAsset.h>

#include <string>
#include <vector>

struct AlbumSummary {
    std::string title;
    std::size_t count = 0;
    Ref<PHAsset> keyAsset; // null for an empty album
};

std::vector<AlbumSummary> readAlbumSummaries();
