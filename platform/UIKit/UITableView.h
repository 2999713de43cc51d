#pragma once
// UITableView: a vertical scroll view of rows in sections, asked of its data source.
//
// Geometry (points, content coordinates). Below the table header view (when there is one)
// sections follow each other top to bottom: a header
// (the title in small secondary capitals, or a gap), the rows, a footer (the title in small
// secondary text, wrapped, or a gap). Row heights come from the delegate or rowHeight (44).
// Plain and grouped rows span the width; insetGrouped rows sit 20 points in from each side in a
// card with 10-point corners, as the Settings app shows them. The rows of a section are
// subviews of that section's card, so its corners clip them.
//
// Cells: only the rows that meet the visible bounds are on screen. A row scrolled out goes to
// the reuse pool of its identifier; dequeueReusableCellWithIdentifier hands a pooled one out
// again (after prepareForReuse), or a new one made from a registered class, or null.
// reloadData forgets every cell on screen (they go to the pools) and asks the data source again
// at the next layout.
//
// Selection: a tap that lifts on a row (not on a control inside it, and not a scroll) selects
// it, highlighting the cell, and sends tableViewDidSelectRowAtIndexPath; the delegate usually
// answers with deselectRowAtIndexPath(animated).
//
// Data source and delegate are weak. Main thread only.
#include <UIKit/NSIndexPath.h>
#include <UIKit/UIScrollView.h>
#include <UIKit/UITableViewCell.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

class UILabel;
class UITableView;
class UITableViewSelectionRecognizer;

enum class UITableViewStyle : long { plain = 0, grouped = 1, insetGrouped = 2 };

inline constexpr CGFloat UITableViewAutomaticDimension = -1;

class UITableViewDataSource {
public:
    virtual ~UITableViewDataSource() = default;
    virtual long numberOfSectionsInTableView(UITableView* tableView) { return 1; }
    virtual long tableViewNumberOfRowsInSection(UITableView* tableView, long section) = 0;
    virtual Ref<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) = 0;
    virtual std::optional<std::string> tableViewTitleForHeaderInSection(UITableView* tableView, long section) { return std::nullopt; }
    virtual std::optional<std::string> tableViewTitleForFooterInSection(UITableView* tableView, long section) { return std::nullopt; }
};

class UITableViewDelegate : public UIScrollViewDelegate {
public:
    // UITableViewAutomaticDimension: the table's rowHeight.
    virtual CGFloat tableViewHeightForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) { return UITableViewAutomaticDimension; }
    virtual void tableViewDidSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) { }
    virtual void tableViewWillDisplayCell(UITableView* tableView, UITableViewCell* cell, NSIndexPath indexPath) { }
};

class UITableView : public UIScrollView {
public:
    OBJC_CLASS(UITableView, UIScrollView)

    static constexpr CGFloat insetGroupedMargin = 20;
    static constexpr CGFloat insetGroupedCornerRadius = 10;

    UITableView(); // plain, zero frame
    UITableView(CGRect frame, UITableViewStyle style);

    UITableViewStyle style() const { return m_style; }
    Ref<UITableViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(const Ref<UITableViewDataSource>& dataSource);
    Ref<UITableViewDelegate> tableDelegate() const { return m_tableDelegate.lock(); }
    // Also the scroll view's delegate.
    void setDelegate(const Ref<UITableViewDelegate>& delegate);
    CGFloat rowHeight() const { return m_rowHeight; }
    void setRowHeight(CGFloat height);

    // A view above the first section, as wide as the table, as tall as its frame says.
    const Ref<UIView>& tableHeaderView() const { return m_tableHeaderView; }
    void setTableHeaderView(Ref<UIView> view);

    void reloadData();
    void registerClass(Class cellClass, const std::string& reuseIdentifier);
    Ref<UITableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    // With a registered class a cell always comes back; without one this stops the process.
    Ref<UITableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier, NSIndexPath indexPath);

    long numberOfSections();
    long numberOfRowsInSection(long section);
    CGRect rectForRowAtIndexPath(NSIndexPath indexPath);
    CGRect rectForHeaderInSection(long section);
    CGRect rectForFooterInSection(long section);
    std::optional<NSIndexPath> indexPathForRowAtPoint(CGPoint point);
    // The cell on screen for the row, or null.
    Ref<UITableViewCell> cellForRowAtIndexPath(NSIndexPath indexPath);
    std::vector<Ref<UITableViewCell>> visibleCells();
    std::vector<NSIndexPath> indexPathsForVisibleRows();
    // The header and footer labels of a section, when it has titles (after layout).
    Ref<UILabel> headerLabelForSection(long section);
    Ref<UILabel> footerLabelForSection(long section);

    std::optional<NSIndexPath> indexPathForSelectedRow() const { return m_selected; }
    void selectRowAtIndexPath(std::optional<NSIndexPath> indexPath, bool animated);
    void deselectRowAtIndexPath(NSIndexPath indexPath, bool animated);
    void scrollToRowAtIndexPath(NSIndexPath indexPath, bool animated);

    void layoutSubviews() override;

    // --- For the selection recogniser ---
    void rowTapped(CGPoint point);

private:
    struct SectionGeometry {
        CGFloat top = 0;
        CGFloat headerHeight = 0;
        std::vector<CGFloat> rowTops; // content y of each row
        std::vector<CGFloat> rowHeights;
        CGFloat rowsHeight = 0;
        CGFloat footerHeight = 0;
        std::optional<std::string> header, footer;
        CGFloat bottom() const { return top + headerHeight + rowsHeight + footerHeight; }
    };
    struct SectionViews {
        Ref<UIView> card;
        Ref<UILabel> header;
        Ref<UILabel> footer;
    };

    void setup();
    void ensureGeometry();
    CGFloat headerFooterHeight(const std::optional<std::string>& title, bool header, bool first) const;
    CGRect cardFrame(long section) const;
    void placeSectionViews();
    void placeCells();
    void enqueue(const Ref<UITableViewCell>& cell);
    CGFloat sideInset() const { return m_style == UITableViewStyle::insetGrouped ? insetGroupedMargin : 0; }
    Ref<UILabel> makeTitleLabel(bool header);

    UITableViewStyle m_style = UITableViewStyle::plain;
    Weak<UITableViewDataSource> m_dataSource;
    Weak<UITableViewDelegate> m_tableDelegate;
    CGFloat m_rowHeight = UITableViewCell::defaultHeight;
    bool m_geometryValid = false;
    CGFloat m_geometryWidth = -1;
    std::vector<SectionGeometry> m_sections;
    std::vector<SectionViews> m_sectionViews;
    std::map<NSIndexPath, Ref<UITableViewCell>> m_visible;
    std::map<std::string, std::vector<Ref<UITableViewCell>>> m_reusePool;
    std::map<std::string, Class> m_registered;
    std::optional<NSIndexPath> m_selected;
    Ref<UITableViewSelectionRecognizer> m_selection;
    Ref<UIView> m_tableHeaderView;
};
