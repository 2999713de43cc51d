// The sticker picker on the generated catalogue and on broken ones: sections and cells, the
// sheet's geometry, touch feedback, a choice handed to the delegate, and names that must not
// reach outside the stickers folder.
#include "PickerFixture.h"

#include <Tavik/pickers/PickerCells.h>
#include <Tavik/pickers/PickerSectionHeader.h>
#include <Tavik/pickers/TKStickerViewController.h>



namespace {

// Each test prepares a catalogue on the device, generated or written by hand, then presents the
// picker and looks at its sections, its cells and the lines it printed. A tap travels from the
// cell's highlight to the delegate, which gets the sticker's name and not its image, and then the
// sheet dismisses itself. A catalogue that fails to decode leaves no sections at all, whereas a
// name without a usable file costs only that cell its image.
class ChosenStickers : public StickerPickerDelegate {
public:
    std::vector<std::string> names;
    void didSelectSticker(const std::string& name) override { names.push_back(name); }
};

// A test sets the delegate itself, so leaving it out is enough to try the picker without one.
struct StickerPickerTests : PickerFixture {
    Ref<TKStickerViewController> picker = make<TKStickerViewController>();
    Ref<ChosenStickers> chosen = std::make_shared<ChosenStickers>();

    // The elements go into the XML as they are, without escaping, which lets a test write sections
    // of the wrong shape.
    void writeCatalogue(const std::string& elements) const
    {
        writeHost(PickerCatalogue::stickersCatalogue,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><array>" + elements + "</array></plist>");
    }
    // Builds one section element for writeCatalogue; several can be joined with +. The title and
    // names are not escaped, so they must not contain XML markup.
    static std::string section(const std::string& title, const std::vector<std::string>& names)
    {
        std::string list;
        for (auto& name : names)
            list += "<string>" + name + "</string>";
        return "<dict><key>Title</key><string>" + title + "</string><key>Stickers</key><array>" + list + "</array></dict>";
    }
    // Gives null for an item with no cell on screen as well as for a cell of another type.
    Ref<StickerCell> cell(NSIndexPath path) const { return std::dynamic_pointer_cast<StickerCell>(picker->collectionView->cellForItemAtIndexPath(path)); }
};

TEST_F(StickerPickerTests, ShowsTheGeneratedCatalogueFourToALineUnderItsTitles)
{
    installGeneratedAssets();
    picker->delegate = chosen;
    present(picker);
    ASSERT_EQ(picker->stickers.size(), 3u);
    EXPECT_EQ(picker->stickers[0], (StickerArray { "Shapes", { "star", "heart", "ring", "bolt", "moon", "flower" } }));
    // rfind with position 0 matches only at the start, so this tests the beginning of the line.
    EXPECT_EQ(printed().at(0).rfind("[StickerArray(Title: \"Shapes\", Stickers: [\"star\", \"heart\"", 0), 0u) << "the decoded catalogue is traced";

    // A page sheet of the 390-point window: the grid starts below the handle.
    auto& grid = *picker->collectionView;
    // The picker leaves its style on automatic, and the presentation resolves that to a page
    // sheet.
    EXPECT_EQ(picker->modalPresentationStyle(), UIModalPresentationStyle::automatic);
    EXPECT_EQ(picker->resolvedPresentationStyle(), UIModalPresentationStyle::pageSheet);
    EXPECT_EQ(grid.frame().origin.y, 16);
    EXPECT_EQ(grid.frame().size.width, 390);
    auto second = grid.collectionViewLayout()->layoutAttributesForItemAtIndexPath({ 0, 1 });
    ASSERT_TRUE(second);
    // A cell is 390 / 4 = 97.5 wide and the first line starts below the 25-point header.
    EXPECT_EQ(second->frame, CGRectMake(97.5, 25, 97.5, 97.5));
    auto fifth = grid.collectionViewLayout()->layoutAttributesForItemAtIndexPath({ 0, 4 });
    // Item 4 opens the second line, at 25 + 97.5 = 122.5.
    EXPECT_EQ(fifth->frame.origin, CGPointMake(0, 122.5)) << "four to a line";

    auto header = std::dynamic_pointer_cast<StickerSectionHeader>(grid.supplementaryViewForElementKind(UICollectionElementKindSectionHeader, { 1, 0 }));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->label->text(), "Faces");
    EXPECT_EQ(header->frame().size, CGSizeMake(390, 25));
    EXPECT_EQ(header->label->frame().origin.x, 15);
    // Every cell on screen shows its sticker's image.
    ASSERT_FALSE(grid.visibleCells().empty());
    for (auto& visible : grid.visibleCells()) {
        auto sticker = std::dynamic_pointer_cast<StickerCell>(visible);
        // A sticker whose file cannot be found gives a blank cell, so an image here means the name
        // led to a real file.
        ASSERT_NE(sticker->icon->image(), nullptr);
        EXPECT_TRUE(sticker->clipsToBounds());
    }
}

TEST_F(StickerPickerTests, ATapPulsesTheCellThenHandsTheNameOverAndDismisses)
{
    installGeneratedAssets();
    picker->delegate = chosen;
    present(picker);
    auto& grid = *picker->collectionView;
    UITouchSynthesis::TouchSession finger;
    auto down = finger.down(centreOf(grid, { 0, 2 }));
    // Holds the finger down long enough for the highlight to reach its end values, read below from
    // the presentation layer.
    advance(0.2);
    auto ring = cell({ 0, 2 });
    ASSERT_NE(ring, nullptr);
    EXPECT_NEAR(ring->layer()->presentationLayer()->transform().m11, 0.97, 1e-6);
    EXPECT_NEAR(ring->layer()->presentationLayer()->opacity(), 0.5, 1e-6);
    finger.up(down);
    settle();
    // The ring is item 2 of Shapes. Its name arrives before the dismissal is waited for.
    EXPECT_EQ(chosen->names, (std::vector<std::string> { "ring" }));
    EXPECT_TRUE(CGAffineTransformIsIdentity(ring->transform()) && ring->alpha() == 1) << "unhighlighted back to full size";
    advance(0.6);
    EXPECT_EQ(root->presentedViewController(), nullptr) << "the picker dismisses itself";
}

TEST_F(StickerPickerTests, WithoutADelegateAChoiceOnlyDismisses)
{
    installGeneratedAssets();
    present(picker);
    UITouchSynthesis::tap(centreOf(*picker->collectionView, { 0, 0 }));
    advance(0.3);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(StickerPickerTests, ASwipeDownDismissesWithoutAChoice)
{
    installGeneratedAssets();
    picker->delegate = chosen;
    present(picker);
    // The helper reports whether there was a sheet it could swipe away.
    EXPECT_TRUE(UIKitSwipeDownTopSheet());
    advance(0.3);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_TRUE(chosen->names.empty());
}

TEST_F(StickerPickerTests, ABrokenCatalogueLeavesAnEmptyGridAndSaysWhy)
{
    // The row without a file must stay first: the later rows write a catalogue to the device and
    // nothing removes it between rounds.
    struct Case {
        const char* what;
        std::optional<std::string> elements; // nullopt: no file at all
        const char* printed;
    } cases[] = {
        { "no catalogue file", std::nullopt, "Stickers.plist" },
        { "a section without a title", section("Shapes", { "star" }) + "<dict><key>Stickers</key><array/></dict>", "\"Title\"" },
        { "names that are not strings", "<dict><key>Title</key><string>T</string><key>Stickers</key><array><integer>1</integer></array></dict>", "Index 0 / Stickers / Index 0" },
        { "stickers not a list", "<dict><key>Title</key><string>T</string><key>Stickers</key><string>star</string></dict>", "Stickers" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.elements)
            writeCatalogue(*c.elements);
        // Clearing the log for each row lets the count below cover this picker's output alone.
        log.clear();
        auto broken = make<TKStickerViewController>();
        present(broken);
        // Decoding is all or nothing: in the second row the valid Shapes section is dropped along
        // with the one that has no title.
        EXPECT_TRUE(broken->stickers.empty());
        EXPECT_EQ(broken->collectionView->numberOfSections(), 0);
        EXPECT_TRUE(broken->collectionView->visibleCells().empty());
        ASSERT_EQ(printed().size(), 1u);
        EXPECT_NE(printed()[0].find(c.printed), std::string::npos) << printed()[0];
        // Still a usable sheet: it swipes away.
        EXPECT_TRUE(UIKitSwipeDownTopSheet());
        // The sheet must be gone before the next row presents from the same root.
        advance(0.3);
    }
}

TEST_F(StickerPickerTests, NamesOutsideTheFolderAreMissingFilesYetStillChosenAsTheyAre)
{
    installGeneratedAssets(); // also puts focus.png one folder above the stickers
    // Written after the install, which would otherwise overwrite this catalogue with the generated
    // one.
    writeCatalogue(section("Odd", { "../focus", "..", "", "Stickers/../star", "nothing-here", "star" }) + section("Empty", {}));
    picker->delegate = chosen;
    present(picker);
    ASSERT_EQ(picker->stickers.size(), 2u);
    // Items 0 to 4 stay blank. That includes Stickers/../star, even though star itself exists and
    // shows its image as item 5.
    for (long item = 0; item < 5; ++item) {
        SCOPED_TRACE(item);
        ASSERT_NE(cell({ 0, item }), nullptr);
        EXPECT_EQ(cell({ 0, item })->icon->image(), nullptr) << "a blank cell";
    }
    EXPECT_NE(cell({ 0, 5 })->icon->image(), nullptr);
    // The path lookup refuses the name outright, although focus.png does exist one folder up.
    EXPECT_FALSE(PickerCatalogue::stickerImagePath("../focus"));
    EXPECT_EQ(PickerCatalogue::stickerImagePath("star"), "/var/LIY/Application Support/Tavik.bundle/Assets/Stickers/star.png");
    // The empty section keeps its header and has no items.
    EXPECT_NE(picker->collectionView->supplementaryViewForElementKind(UICollectionElementKindSectionHeader, { 1, 0 }), nullptr);
    EXPECT_EQ(picker->collectionView->numberOfItemsInSection(1), 0);

    UITouchSynthesis::tap(centreOf(*picker->collectionView, { 0, 0 }));
    settle();
    // The blank cell can still be tapped, and the delegate gets the name exactly as the catalogue
    // has it. Whoever receives it cannot assume that a file stands behind it.
    EXPECT_EQ(chosen->names, (std::vector<std::string> { "../focus" }));
}

TEST_F(StickerPickerTests, OtherSupplementaryKindsGetAnEmptyView)
{
    installGeneratedAssets();
    present(picker);
    // Calls the data source method directly with the footer kind, because the picker's own
    // sections are checked here only through headers. A collection view requires a view in return,
    // so the answer for other kinds is an empty one and not null.
    auto view = picker->viewForSupplementaryElementOfKind(picker->collectionView.get(), UICollectionElementKindSectionFooter, { 0, 0 });
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<PickerSectionHeader>(view), nullptr);
    EXPECT_TRUE(view->subviews().empty());
}

} // namespace
