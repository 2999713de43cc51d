// A table view lays out grouped sections with their titles, keeps only the rows on screen,
// hands scrolled-out cells back for reuse, and selects rows under a tap but not under a scroll
// or on a switch inside a row.
#include "../UIKitFixture.h"

#include <UIKit/UILabel.h>
#include <UIKit/UISwitch.h>
#include <UIKit/UITableView.h>
#include <UIKit/UITouchSynthesis.h>

using namespace UIKitTesting;

namespace {

struct Section {
    std::optional<std::string> header;
    long rows;
    std::optional<std::string> footer;
};

// Counts how often a cell is handed out again, which lets a test follow one particular cell
// through reuse.
class CountingCell : public UITableViewCell {
public:
    OBJC_CLASS(CountingCell, UITableViewCell)
    using UITableViewCell::UITableViewCell;
    int reuses = 0;
    void prepareForReuse() override
    {
        // The base class still does its own reset; the count is added on top.
        UITableViewCell::prepareForReuse();
        ++reuses;
    }
};

// Plays both data source and delegate and logs what the table asks and reports. The answers are
// read from sections at the time of the call, so after a change the table has to be reloaded
// before it can agree with them.
struct Source : UITableViewDataSource, UITableViewDelegate {
    std::vector<Section> sections;
    // Counts cells created, not cells dequeued, so a low number after scrolling is the evidence of
    // reuse.
    int made = 0;
    // Logs each cell request, including those met by a reused cell.
    std::vector<NSIndexPath> asked;
    std::vector<NSIndexPath> selected;
    bool switchInFirstRow = false;

    long numberOfSectionsInTableView(UITableView*) override { return static_cast<long>(sections.size()); }
    long tableViewNumberOfRowsInSection(UITableView*, long section) override { return sections[section].rows; }
    std::optional<std::string> tableViewTitleForHeaderInSection(UITableView*, long section) override { return sections[section].header; }
    std::optional<std::string> tableViewTitleForFooterInSection(UITableView*, long section) override { return sections[section].footer; }
    Ref<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* table, NSIndexPath path) override
    {
        asked.push_back(path);
        // Null means there is no cell to reuse, and a new one is made under the same identifier so
        // that it can come back here later.
        auto cell = table->dequeueReusableCellWithIdentifier("row");
        if (!cell) {
            cell = make<CountingCell>(UITableViewCellStyle::value1, "row");
            ++made;
        }
        // Set for new and reused cells alike, since a reused one still carries the text of its
        // former row.
        cell->textLabel()->setText("Row " + path.description());
        if (switchInFirstRow && path.row == 0)
            cell->setAccessoryView(make<UISwitch>());
        return cell;
    }
    void tableViewDidSelectRowAtIndexPath(UITableView* table, NSIndexPath path) override
    {
        selected.push_back(path);
        // The row must already be selected when the delegate hears of it. The lookup is
        // dereferenced directly, so this relies on the tapped row being on screen.
        EXPECT_TRUE(table->cellForRowAtIndexPath(path)->isSelected());
        table->deselectRowAtIndexPath(path, true);
    }
};

struct TableViewTest : UIKitFixture {
    Ref<UITableView> table;
    Ref<Source> source = std::make_shared<Source>();

    // The sections are filled in before the table gets its data source, so its first load sees
    // them. Anything else that shapes the cells, such as switchInFirstRow, has to be set before
    // this call.
    void show(UITableViewStyle style, std::vector<Section> sections)
    {
        source->sections = std::move(sections);
        table = make<UITableView>(CGRectMake(0, 100, 390, 600), style);
        table->setDataSource(source);
        table->setDelegate(source);
        root->view()->addSubview(table);
        settle();
    }
    void TearDown() override
    {
        table.reset();
        UIKitFixture::TearDown();
    }
    // Window point of a row's middle.
    CGPoint onRow(NSIndexPath path)
    {
        // The row's rectangle is in the table's coordinates. Converting it accounts for the
        // table's place in the window and for how far it has scrolled.
        CGRect r = table->convertRectToView(table->rectForRowAtIndexPath(path), nullptr);
        return CGPointMake(CGRectGetMidX(r), CGRectGetMidY(r));
    }
};

TEST_F(TableViewTest, GroupedSectionsStackHeadersRowsAndFooters)
{
    show(UITableViewStyle::insetGrouped, { { "Camera", 2, "Shown on the camera screen." }, { std::nullopt, 1, std::nullopt } });
    CGRect first = table->rectForRowAtIndexPath({ 0, 0 });
    CGRect second = table->rectForRowAtIndexPath({ 0, 1 });
    CGRect third = table->rectForRowAtIndexPath({ 1, 0 });
    // Inset from both sides, 44 points tall, one after the other.
    EXPECT_EQ(first.origin.x, 20);
    // 20 points are taken from each side, leaving 350.
    EXPECT_EQ(first.size.width, 390 - 40);
    EXPECT_EQ(first.size.height, 44);
    EXPECT_EQ(second.origin.y, CGRectGetMaxY(first));
    // The header sits above the first row, the footer under the last, the next section after.
    auto header = table->headerLabelForSection(0);
    auto footer = table->footerLabelForSection(0);
    ASSERT_TRUE(header);
    ASSERT_TRUE(footer);
    // The source says "Camera"; the capitals are applied by the table.
    EXPECT_EQ(header->text(), "CAMERA");
    EXPECT_EQ(footer->text(), "Shown on the camera screen.");
    EXPECT_LE(CGRectGetMaxY(header->frame()), first.origin.y);
    EXPECT_GE(footer->frame().origin.y, CGRectGetMaxY(second));
    EXPECT_GT(third.origin.y, CGRectGetMaxY(footer->frame()));
    // A section without a title gets no label at all, not an empty one.
    EXPECT_EQ(table->headerLabelForSection(1), nullptr);
    // The content ends with the last section's footer area, which has a rectangle even though that
    // section has no footer text.
    EXPECT_EQ(table->contentSize().height, CGRectGetMaxY(table->rectForFooterInSection(1)));
    // The rows of a section lie in one rounded card; only the last row has no separator.
    auto cell = table->cellForRowAtIndexPath({ 0, 0 });
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->superview()->layer()->cornerRadius(), 10);
    EXPECT_TRUE(cell->superview()->clipsToBounds());
    EXPECT_FALSE(cell->separatorView()->isHidden());
    EXPECT_TRUE(table->cellForRowAtIndexPath({ 0, 1 })->separatorView()->isHidden());
    // The cell's frame is relative to the card, so it is converted to the table's coordinates
    // before being compared with the row's rectangle.
    EXPECT_EQ(cell->convertRectToView(cell->bounds(), table.get()), first);
}

TEST_F(TableViewTest, OnlyRowsOnScreenAreMadeAndScrolledOutCellsAreReused)
{
    show(UITableViewStyle::plain, { { std::nullopt, 200, std::nullopt } });
    // 600 points show 14 rows of 44 (the 14th in part).
    EXPECT_EQ(table->visibleCells().size(), 14u);
    EXPECT_EQ(source->made, 14);
    auto firstCell = table->cellForRowAtIndexPath({ 0, 0 });
    // Row 100 starts at 44 * 100 = 4400, and the 600 points below it reach into row 113. None of
    // the first 14 rows stays visible, so all their cells become free.
    table->setContentOffset(CGPointMake(0, 44 * 100));
    // The visible rows are read next, so layout has to catch up with the new offset first.
    table->layoutIfNeeded();
    auto paths = table->indexPathsForVisibleRows();
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.front(), NSIndexPath::indexPathForRow(100, 0));
    // The rows now on screen were made from the cells that left it.
    EXPECT_LE(source->made, 15);
    // The test has held this cell since it showed row 0, so the count shows that the same object
    // was handed out again.
    EXPECT_GT(std::static_pointer_cast<CountingCell>(firstCell)->reuses, 0);
    EXPECT_EQ(std::static_pointer_cast<CountingCell>(firstCell)->superview() != nullptr, true);
    // The lookup goes by what is on screen now, so a row scrolled out has no cell even though its
    // old cell is still in use.
    EXPECT_EQ(table->cellForRowAtIndexPath({ 0, 0 }), nullptr);
}

TEST_F(TableViewTest, ReloadAsksTheDataSourceAgain)
{
    show(UITableViewStyle::grouped, { { "A", 2, std::nullopt } });
    source->sections = { { "A", 2, std::nullopt }, { "B", 3, std::nullopt } };
    // Cleared after the first load so that the count covers the reload alone: 2 + 3 rows, all of
    // which fit on screen.
    source->asked.clear();
    table->reloadData();
    table->layoutIfNeeded();
    EXPECT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(source->asked.size(), 5u);
    EXPECT_EQ(table->headerLabelForSection(1)->text(), "B");
}

TEST_F(TableViewTest, ATapSelectsTheRowButAScrollOrASwitchDoesNot)
{
    // Set before show, because the cells are built while the table first lays out.
    source->switchInFirstRow = true;
    show(UITableViewStyle::insetGrouped, { { "A", 3, std::nullopt }, { "B", 30, std::nullopt } });
    UITouchSynthesis::tap(onRow({ 0, 1 }));
    EXPECT_EQ(source->selected, std::vector<NSIndexPath> { NSIndexPath::indexPathForRow(1, 0) });
    // The delegate deselects with animation, so time is given for it to finish.
    advance(1);
    EXPECT_FALSE(table->cellForRowAtIndexPath({ 0, 1 })->isSelected());

    auto toggle = std::static_pointer_cast<UISwitch>(table->cellForRowAtIndexPath({ 0, 0 })->accessoryView());
    // The point is in the switch's own coordinates and is converted to the window, where touches
    // are made.
    CGPoint onSwitch = toggle->convertPointToView(CGPointMake(25, 15), nullptr);
    UITouchSynthesis::tap(onSwitch);
    EXPECT_TRUE(toggle->isOn());
    // Still the one selection from the earlier tap: the switch took this touch and the row did
    // not.
    EXPECT_EQ(source->selected.size(), 1u);

    // The drag begins on a row, where a plain tap would select, and moves up the screen, so the
    // offset grows while the selection count stays put.
    UITouchSynthesis::drag(onRow({ 1, 2 }), CGPointMake(195, 150), 0.5);
    EXPECT_GT(table->contentOffset().y, 0);
    EXPECT_EQ(source->selected.size(), 1u);
}

} // namespace
