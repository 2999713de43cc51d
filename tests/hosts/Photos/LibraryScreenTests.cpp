// The Photos app as a client of its library: the Library grid (every item, oldest first, opened
// at its end, thumbnails at cell size, video durations, live updates), the full-screen viewer
// (upright photos, swipes between items and down to close, videos that stop at their end with a
// play button) and the album counts and covers on the Albums screen.
#include "PhotosScreenFixture.h"

#include <AssetViewerController.h>
#include <LibraryGridCell.h>
#include <LibraryGridViewController.h>
#include <PUAlbumsGadgetViewController.h>

#include <UIKit/UIButton.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UITouchSynthesis.h>

#include <AVFoundation/AVPlayer.h>

namespace {

using LibraryScreen = PhotosScreenFixture;

// The collection view has a cell only for an item it currently shows, so null means the item is
// off screen or not there. The grid has one section, hence section 0. The cast is unchecked and
// holds only while the grid fills that section with LibraryGridCell.
Ref<LibraryGridCell> cellAt(const LibraryGridViewController& grid, long item)
{
    return std::static_pointer_cast<LibraryGridCell>(grid.collectionView()->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(item, 0)));
}

// Waits until the cell's thumbnail is the full one (cell size at the screen's scale).
bool waitForThumbnail(const LibraryGridViewController& grid, long item, CGSize pixels)
{
    // The cell is looked up again on each poll, because the grid may swap cells while it updates.
    // A missing cell or image counts as not ready, and the exact size keeps an image of another
    // size from ending the wait.
    return Dispatch::runUntil([&] {
        auto cell = cellAt(grid, item);
        return cell && cell->imageView()->image() && cell->imageView()->image()->size() == pixels;
    });
}

} // namespace

TEST(LibraryGridCellText, DurationsReadAsMinutesAndSeconds)
{
    EXPECT_EQ(LibraryGridCell::durationText(0), "0:00");
    EXPECT_EQ(LibraryGridCell::durationText(3.4), "0:03");
    // Rounding to the nearest second comes before the split into minutes: 59.6 becomes 60 and
    // reads 1:00, not 0:60.
    EXPECT_EQ(LibraryGridCell::durationText(59.6), "1:00");
    EXPECT_EQ(LibraryGridCell::durationText(125), "2:05");
    // 3725 is 1 × 3600 + 2 × 60 + 5. Once there are hours, the minutes are padded to two digits as
    // well.
    EXPECT_EQ(LibraryGridCell::durationText(3725), "1:02:05");
}

TEST_F(LibraryScreen, TheGridShowsEveryItemOldestFirstAndOpensAtItsEnd)
{
    // These 35 small photos are items 0 to 34. They make the content taller than the screen; the
    // items checked closely follow as 35 and 36.
    for (int i = 0; i < 35; ++i)
        savePhoto(40, 20);
    savePhoto(1600, 1200);
    saveVideo(90);
    auto grid = make<LibraryGridViewController>();
    show(grid);

    auto collection = grid->collectionView();
    ASSERT_EQ(collection->numberOfItemsInSection(0), 37);
    EXPECT_EQ(grid->assets()->lastObject()->mediaType(), PHAssetMediaType::Video) << "the newest at the bottom";
    // The furthest the grid can scroll: content height plus the bottom inset, less the visible
    // height. It must be above zero, or a grid with nothing to scroll would pass the offset check
    // too.
    CGFloat end = collection->contentSize().height + collection->adjustedContentInset().bottom - collection->bounds().size.height;
    EXPECT_GT(end, 0);
    EXPECT_DOUBLE_EQ(collection->contentOffset().y, end) << "opened at the end";
    ASSERT_TRUE(cellAt(*grid, 36));
    EXPECT_FALSE(cellAt(*grid, 0)) << "the top rows are off screen, so they have no cells";

    // 129⅓-point squares at scale 3; a photo fills its square without being decoded at full size.
    auto cell = cellAt(*grid, 35);
    // Three such squares take 388 of the 390 points across the screen, which leaves 2 for the
    // gaps.
    EXPECT_NEAR(cell->frame().size.width, 388.0 / 3, 1e-9);
    EXPECT_NEAR(cell->frame().size.height, 388.0 / 3, 1e-9);
    // The photo is stored 1600 × 1200 and shown 1200 × 1600. Scaled to 388 pixels wide it is 1600
    // × 388 / 1200 = 517.3, so 517 high: the square is filled and the longer side overhangs.
    ASSERT_TRUE(waitForThumbnail(*grid, 35, CGSizeMake(388, 517)));
    EXPECT_TRUE(cell->durationLabel()->isHidden());
    auto video = cellAt(*grid, 36);
    EXPECT_FALSE(video->durationLabel()->isHidden());
    // 90 frames at 30 per second last 3 seconds.
    EXPECT_EQ(video->durationLabel()->text(), "0:03");
    ASSERT_TRUE(Dispatch::runUntil([&] { return video->imageView()->image() != nullptr; }));
}

TEST_F(LibraryScreen, ASaveWhileTheAppRunsShowsAtOnce)
{
    auto grid = make<LibraryGridViewController>();
    show(grid);
    // Starting from an empty grid means the items counted below can only have come from live
    // updates.
    EXPECT_EQ(grid->collectionView()->numberOfItemsInSection(0), 0);

    savePhoto();
    ASSERT_TRUE(Dispatch::runUntil([&] { return grid->collectionView()->numberOfItemsInSection(0) == 1; }));
    for (int i = 0; i < 15; ++i)
        savePhoto();
    ASSERT_TRUE(Dispatch::runUntil([&] { return grid->assets()->count() == 16; }));
    // The wait above watches the fetched assets, not the cells. Layout has to run before the cell
    // of a new item can be asked for.
    window->layoutIfNeeded();
    EXPECT_TRUE(cellAt(*grid, 15)) << "the grid showed its end, so it follows the new items";
}

TEST_F(LibraryScreen, TheViewerShowsAPhotoUprightAndSwipesBetweenItems)
{
    savePhoto();
    // Shown upright this one is 100 × 300 and the first is 200 × 400, so the image size alone
    // tells which item the viewer has loaded.
    savePhoto(300, 100);
    auto grid = make<LibraryGridViewController>();
    show(grid);
    auto first = cellAt(*grid, 0);
    ASSERT_TRUE(first);
    // Converting to a null view gives window coordinates, which the synthesized touches use.
    CGRect frame = first->convertRectToView(first->bounds(), nullptr);
    UITouchSynthesis::tap({ CGRectGetMidX(frame), CGRectGetMidY(frame) });
    advance(0.5);
    auto viewer = cast<AssetViewerController>(grid->presentedViewController());
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->index(), 0u);
    ASSERT_TRUE(Dispatch::runUntil([&] { return viewer->imageView()->image() && viewer->imageView()->image()->size() == CGSizeMake(200, 400); }));
    auto image = viewer->imageView()->image();
    // The colours meet at row 200 of 400, so rows 40 and 360 lie well inside each half. JPEG is
    // lossy, hence a threshold of 200 instead of an exact 255.
    const std::uint8_t* top = image->CGImage()->pixel(100, 40);
    const std::uint8_t* bottom = image->CGImage()->pixel(100, 360);
    EXPECT_GT(top[0], 200) << "red on top: upright";
    EXPECT_GT(bottom[2], 200);
    EXPECT_EQ(viewer->imageView()->contentMode(), UIViewContentMode::scaleAspectFit);

    // 200 points sideways and 10 down: a swipe that is not quite level still counts as horizontal.
    UITouchSynthesis::drag({ 300, 400 }, { 100, 410 }, 0.3);
    EXPECT_EQ(viewer->index(), 1u) << "a swipe to the left shows the next item";
    ASSERT_TRUE(Dispatch::runUntil([&] { return viewer->imageView()->image() && viewer->imageView()->image()->size() == CGSizeMake(100, 300); }));
    UITouchSynthesis::drag({ 300, 400 }, { 100, 410 }, 0.3);
    EXPECT_EQ(viewer->index(), 1u) << "nothing after the last item";
    UITouchSynthesis::drag({ 100, 400 }, { 300, 400 }, 0.3);
    EXPECT_EQ(viewer->index(), 0u);

    UITouchSynthesis::drag({ 200, 300 }, { 210, 500 }, 0.3);
    advance(0.5);
    EXPECT_FALSE(grid->presentedViewController()) << "a swipe down closes the viewer";
}

TEST_F(LibraryScreen, AVideoPlaysAndStopsAtItsEndWithAPlayButton)
{
    saveVideo(60);
    auto grid = make<LibraryGridViewController>();
    show(grid);
    // The viewer is made directly on the grid's assets and presented without animation, so
    // settling is enough and no clock time passes before the playback checks.
    auto viewer = make<AssetViewerController>(grid->assets(), 0);
    grid->presentViewController(viewer, false);
    settle();
    ASSERT_TRUE(viewer->player());
    EXPECT_FALSE(viewer->playerView()->isHidden());
    EXPECT_EQ(viewer->player()->rate(), 1);
    EXPECT_TRUE(viewer->playButton()->isHidden());

    // The 60 frames last 2 seconds, so this runs past the end.
    advance(2.5);
    EXPECT_EQ(viewer->player()->rate(), 0);
    EXPECT_FALSE(viewer->playButton()->isHidden()) << "stopped at its end";
    ASSERT_TRUE(viewer->playButton()->imageForState(UIControlStateNormal)) << "the button shows its symbol";

    CGRect button = viewer->playButton()->convertRectToView(viewer->playButton()->bounds(), nullptr);
    UITouchSynthesis::tap({ CGRectGetMidX(button), CGRectGetMidY(button) });
    EXPECT_EQ(viewer->player()->rate(), 1);
    EXPECT_TRUE(viewer->playButton()->isHidden());
    // The player had stopped near 2 seconds. A time below 0.5 shows that the button went back
    // before playing again.
    EXPECT_LT(CMTimeGetSeconds(viewer->player()->currentTime()), 0.5) << "from the start";
}

TEST_F(LibraryScreen, AlbumCountsAndCoversFollowTheLibrary)
{
    savePhoto(1600, 1200);
    saveVideo(30);
    auto albums = make<PUAlbumsGadgetViewController>();
    show(albums);
    // Gathers only labels directly under the view, in subview order; other subviews, such as the
    // cover tiles, are passed over.
    auto labels = [&] {
        std::vector<std::string> texts;
        for (const auto& view : albums->view()->subviews()) {
            if (auto label = cast<UILabel>(view))
                texts.push_back(label->text());
        }
        return texts;
    };
    // The title comes first, then a name and a count for each album, so index 2 is the Recents
    // count used below.
    EXPECT_EQ(labels(), (std::vector<std::string> { "Albums", "Recents", "2", "Favorites", "0", "Videos", "1", "Screenshots", "0" }));

    // The Recents cover is the newest item, a thumbnail of the tile's pixels.
    auto tile = albums->view()->subviews()[1];
    auto cover = cast<UIImageView>(tile->subviews().front());
    ASSERT_TRUE(cover);
    ASSERT_TRUE(Dispatch::runUntil([&] { return cover->image() != nullptr; }));

    savePhoto(1600, 1200);
    ASSERT_TRUE(Dispatch::runUntil([&] { return labels()[2] == "3"; })) << "a save while the app runs";
    CGFloat pixels = tile->bounds().size.width * UIScreen::mainScreen()->scale();
    // The old cover stays non-null, so the wait is for the width in pixels, not merely for an
    // image.
    ASSERT_TRUE(Dispatch::runUntil([&] { return cover->image() && cover->image()->size().width == std::round(pixels); }));
    EXPECT_LT(cover->image()->size().height, 1600) << "never the full picture";
}
