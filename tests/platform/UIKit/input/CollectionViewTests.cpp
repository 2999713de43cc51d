// Collection views: the flow layout's geometry, cells only for what is on screen with real
// reuse, and the highlight, unhighlight and selection callbacks a finger causes.
#include "InputFixture.h"

#include <UIKit/UICollectionView.h>
#include <UIKit/UILabel.h>

#include <algorithm>

namespace {

using namespace InputTesting;

// A cell that counts how many of its kind were built and how often each was recycled, so a test
// can tell reuse from fresh creation.
class NumberCell : public UICollectionViewCell {
public:
    OBJC_CLASS(NumberCell, UICollectionViewCell)
    NumberCell() { ++made(); }
    // The count is shared by all NumberCells and carries over from one test to the next, so a test
    // that reads it must first set it to 0.
    static int& made()
    {
        static int count = 0;
        return count;
    }
    std::string shown;
    int reuses = 0;
    void prepareForReuse() override
    {
        // The old text is wiped on recycling, so a cell can only show the right item if the data
        // source filled it again.
        UICollectionViewCell::prepareForReuse();
        shown.clear();
        ++reuses;
    }
};

// Carries the title the data source gave it, which tells a test which section a header was made
// for.
class TitleHeader : public UICollectionReusableView {
public:
    OBJC_CLASS(TitleHeader, UICollectionReusableView)
    std::string title;
};

// Sections of a given number of items; square items of a quarter of the view's width, headers
// 25 high. Records the delegate calls.
class Grid : public UICollectionViewDataSource, public UICollectionViewDelegateFlowLayout {
public:
    std::vector<long> sections;
    std::vector<std::string> calls;
    CGFloat side = 0;
    std::vector<CGFloat> heights; // items' heights in turn; empty: squares

    long numberOfSectionsInCollectionView(UICollectionView*) override { return static_cast<long>(sections.size()); }
    long numberOfItemsInSection(UICollectionView*, long section) override { return sections[section]; }
    Ref<UICollectionViewCell> cellForItemAtIndexPath(UICollectionView* view, NSIndexPath path) override
    {
        auto cell = std::static_pointer_cast<NumberCell>(view->dequeueReusableCellWithReuseIdentifier("cell", path));
        cell->shown = path.description();
        return cell;
    }
    Ref<UICollectionReusableView> viewForSupplementaryElementOfKind(UICollectionView* view, const std::string& kind, NSIndexPath path) override
    {
        if (kind != UICollectionElementKindSectionHeader)
            return UICollectionViewDataSource::viewForSupplementaryElementOfKind(view, kind, path);
        auto header = std::static_pointer_cast<TitleHeader>(view->dequeueReusableSupplementaryViewOfKind(kind, "header", path));
        header->title = "section " + std::to_string(path.section);
        return header;
    }
    std::optional<CGSize> sizeForItemAtIndexPath(UICollectionView*, UICollectionViewLayout*, NSIndexPath path) override
    {
        return CGSize { side, heights.empty() ? side : heights[static_cast<size_t>(path.row) % heights.size()] };
    }
    std::optional<CGSize> referenceSizeForHeaderInSection(UICollectionView* view, UICollectionViewLayout*, long) override
    {
        return CGSize { view->frame().size.width, 25 };
    }
    std::optional<UIEdgeInsets> insetForSectionAtIndex(UICollectionView*, UICollectionViewLayout*, long) override { return UIEdgeInsets {}; }
    void didHighlightItemAtIndexPath(UICollectionView*, NSIndexPath path) override { calls.push_back("highlight " + path.description()); }
    void didUnhighlightItemAtIndexPath(UICollectionView*, NSIndexPath path) override { calls.push_back("unhighlight " + path.description()); }
    void didSelectItemAtIndexPath(UICollectionView*, NSIndexPath path) override { calls.push_back("select " + path.description()); }
};

// Holds the grid for the whole test and builds the collection on demand, since each test wants its
// own width and sections.
struct CollectionFixture : InputFixture {
    Ref<Grid> grid = std::make_shared<Grid>();
    Ref<UICollectionView> collection;

    void build(CGFloat width, std::vector<long> sections)
    {
        // Both spacings are zero so that items touch: at width 375, 4 × 93.75 fills a line
        // exactly. A gap between items would leave room for only three.
        auto layout = make<UICollectionViewFlowLayout>();
        layout->setMinimumInteritemSpacing(0);
        layout->setMinimumLineSpacing(0);
        collection = make<UICollectionView>(CGRectMake(0, 0, width, 600), layout);
        collection->registerClassForCell(NumberCell::classObject(), "cell");
        collection->registerClassForSupplementaryView(TitleHeader::classObject(), UICollectionElementKindSectionHeader, "header");
        // The grid is filled in before it becomes data source and delegate, so the collection
        // can't ask it for sizes or counts too early.
        grid->side = width * 0.25;
        grid->sections = std::move(sections);
        collection->setDataSource(grid);
        collection->setDelegate(grid);
        area->addSubview(collection);
        // Lays out at once, so cells and headers exist when build returns.
        collection->layoutIfNeeded();
    }
    void TearDown() override
    {
        // Lets go of the collection before the base fixture is taken down.
        collection.reset();
        InputFixture::TearDown();
    }
};

TEST_F(CollectionFixture, FlowLayoutPutsFourSquaresToALineUnderEachHeader)
{
    build(375, { 6, 0, 3 });
    auto& layout = *collection->collectionViewLayout();
    // Section 0: header 0-25, lines at 25 and 118.75; section 1: header only; section 2 after it.
    struct Row {
        NSIndexPath path;
        CGRect frame;
    } rows[] = {
        { { 0, 0 }, CGRectMake(0, 25, 93.75, 93.75) },
        { { 0, 3 }, CGRectMake(281.25, 25, 93.75, 93.75) },
        { { 0, 4 }, CGRectMake(0, 118.75, 93.75, 93.75) }, // the fifth item starts a new line
        { { 2, 0 }, CGRectMake(0, 212.5 + 25 + 25, 93.75, 93.75) }, // after the empty section's header
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path.description());
        auto attributes = layout.layoutAttributesForItemAtIndexPath(row.path);
        ASSERT_TRUE(attributes);
        EXPECT_EQ(attributes->frame, row.frame);
    }
    EXPECT_FALSE(layout.layoutAttributesForItemAtIndexPath({ 1, 0 })) << "an empty section has no items";
    // Section 2's three items take one line: 262.5 + 93.75 = 356.25.
    EXPECT_EQ(collection->contentSize(), CGSizeMake(375, 262.5 + 93.75));
    // The cast gives null both for a missing view and for one of another class, so the assertion
    // below covers both.
    auto header = std::dynamic_pointer_cast<TitleHeader>(collection->supplementaryViewForElementKind(UICollectionElementKindSectionHeader, { 1, 0 }));
    ASSERT_NE(header, nullptr) << "the empty section's header is shown";
    EXPECT_EQ(header->frame(), CGRectMake(0, 212.5, 375, 25));
    EXPECT_EQ(header->title, "section 1");
}

TEST_F(CollectionFixture, OnlyCellsOnScreenExistAndScrollingReusesThem)
{
    // Reset before build, which already makes the first cells.
    NumberCell::made() = 0;
    build(390, { 400 }); // 100 lines of 97.5 points under a 25-point header
    // 600 points show the header and lines 0...5 (the sixth partly).
    EXPECT_EQ(collection->visibleCells().size(), 24u);
    // Items 20 to 23 form the line from 512.5 to 610, cut off at 600. Item 24 would start at 610.
    EXPECT_NE(collection->cellForItemAtIndexPath({ 0, 23 }), nullptr);
    EXPECT_EQ(collection->cellForItemAtIndexPath({ 0, 24 }), nullptr) << "off screen: no cell";
    // Read after the first layout, so the bound at the end limits what scrolling alone may add.
    long madeAtStart = collection->createdViewCount();
    size_t mostOnScreen = 0;

    // Ends at offset 8000, inside the content height of 25 + 100 × 97.5 = 9775. Each step needs
    // its own layout, or the visible cells would not match the new offset.
    for (int step = 1; step <= 40; ++step) {
        collection->setContentOffset({ 0, step * 200.0 });
        collection->layoutIfNeeded();
        mostOnScreen = std::max(mostOnScreen, collection->visibleCells().size());
        for (auto& cell : collection->visibleCells()) {
            ASSERT_TRUE(CGRectIntersectsRect(cell->frame(), collection->bounds())) << "a cell off screen is still in the view";
        }
    }
    auto first = collection->indexPathsForVisibleItems().front();
    auto cell = std::static_pointer_cast<NumberCell>(collection->cellForItemAtIndexPath(first));
    EXPECT_EQ(cell->shown, first.description()) << "a reused cell shows its new item";
    // Shows that this cell came from the reuse pool; otherwise the text check above would prove
    // nothing about recycling.
    EXPECT_GT(cell->reuses, 0);
    // However far it scrolled (8000 points, 330 items passed), no more cells were made than the
    // most that were on screen at once plus one line.
    EXPECT_EQ(mostOnScreen, 32u) << "up to 8 lines of 97.5 points touch a 600-point view";
    EXPECT_LE(NumberCell::made(), static_cast<int>(mostOnScreen) + 4);
    EXPECT_LE(collection->createdViewCount(), madeAtStart + 4 + 4 + 1);
    // The header has scrolled away too, so its view must be gone like the cells.
    EXPECT_EQ(collection->supplementaryViewForElementKind(UICollectionElementKindSectionHeader, { 0, 0 }), nullptr);
}

// Lines of mixed heights that overlap (a negative line spacing) keep no order on the scroll
// axis: what a rectangle finds must still be every element that meets it, in layout order.
TEST_F(CollectionFixture, ElementsInARectAreAllThatMeetItWhateverTheLinesHeights)
{
    grid->heights = { 40, 160, 10, 90, 300, 25 };
    build(390, { 37, 0, 23 });
    auto& layout = *collection->collectionViewLayout();
    static_cast<UICollectionViewFlowLayout&>(layout).setMinimumLineSpacing(-30);
    collection->layoutIfNeeded();
    auto everything = layout.layoutAttributesForElementsInRect(CGRectMake(-1e6, -1e6, 2e6, 2e6));
    ASSERT_EQ(everything.size(), 37u + 23u + 3u) << "every item and the three headers";
    const CGRect rects[] = {
        CGRectMake(0, 0, 390, 1), CGRectMake(0, 500, 390, 600), CGRectMake(100, 800, 50, 50),
        CGRectMake(0, 1000, 390, -400), // a negative height is the same rectangle upside down
        CGRectMake(0, collection->contentSize().height - 5, 390, 100), CGRectMake(0, 1e5, 390, 10),
    };
    for (CGRect rect : rects) {
        SCOPED_TRACE(testing::Message() << rect.origin.y << " + " << rect.size.height);
        std::vector<NSIndexPath> expected, found;
        for (const auto& attributes : everything)
            if (CGRectIntersectsRect(attributes.frame, rect))
                expected.push_back(attributes.indexPath);
        for (const auto& attributes : layout.layoutAttributesForElementsInRect(rect))
            found.push_back(attributes.indexPath);
        EXPECT_EQ(found, expected);
    }
}

TEST_F(CollectionFixture, AFingerHighlightsThenSelectsAndADragOnlyUnhighlights)
{
    build(390, { 8 });
    // Item 1 is at x 97.5...195, y 25...122.5 in the collection, which starts at y 100.
    UITouchSynthesis::tap({ 140, 170 });
    // Lets the tap's effects finish before the recorded calls are compared. The comparison also
    // fixes the order: unhighlight comes before select.
    settle();
    EXPECT_EQ(grid->calls, (std::vector<std::string> { "highlight [0, 1]", "unhighlight [0, 1]", "select [0, 1]" }));
    EXPECT_EQ(collection->indexPathsForSelectedItems(), (std::vector<NSIndexPath> { { 0, 1 } }));
    EXPECT_TRUE(collection->cellForItemAtIndexPath({ 0, 1 })->isSelected());
    // Clears only the record of calls; item 1 stays selected in the collection.
    grid->calls.clear();

    // Down on item 5, then the finger moves away and lifts over item 6: no selection.
    UITouchSynthesis::drag({ 140, 270 }, { 240, 270 }, 0.3);
    // Screen y 270 is 170 in the collection, on the second line (122.5 to 220). There x 140 is
    // item 5 and x 240 is item 6.
    settle();
    EXPECT_EQ(grid->calls, (std::vector<std::string> { "highlight [0, 5]", "unhighlight [0, 5]" }));
    EXPECT_FALSE(collection->cellForItemAtIndexPath({ 0, 5 })->isHighlighted());
    // The drag must not disturb the earlier selection either.
    EXPECT_EQ(collection->indexPathsForSelectedItems(), (std::vector<NSIndexPath> { { 0, 1 } }));

    // A tap on the header highlights nothing.
    grid->calls.clear();
    // Screen y 110 is 10 in the collection, inside the 25-point header.
    UITouchSynthesis::tap({ 100, 110 });
    settle();
    EXPECT_TRUE(grid->calls.empty());
}

TEST_F(CollectionFixture, ReloadDataAsksAgainAndAnEmptyGridHasNoCells)
{
    build(390, { 8 });
    // With no sections there are no headers either, so the content height drops to 0.
    grid->sections = {};
    collection->reloadData();
    collection->layoutIfNeeded();
    EXPECT_TRUE(collection->visibleCells().empty());
    EXPECT_EQ(collection->contentSize(), CGSizeMake(390, 0));
    // Filling the grid again shows that an emptied collection recovers on the next reload.
    grid->sections = { 2 };
    collection->reloadData();
    collection->layoutIfNeeded();
    EXPECT_EQ(collection->visibleCells().size(), 2u);
}

} // namespace
