/*
 * Turns the data source's answers into a cached list of section and row positions and keeps cells
 * only for the rows that meet the bounds. Changes to the data source, delegate, row height or
 * header view mark that cache stale and request layout; the next layout pass or geometry question
 * rebuilds it. Layout then places cards and titles, and after them the cells. Cells travel between
 * the map of visible rows and one pool per identifier. A tap is resolved to a row through the same
 * cached positions, becomes the selection and is passed on to the delegate.
 */
#include <UIKit/UITableView.h>

#include "private/UITableViewSelectionRecognizer.h"

#include <Foundation/Log.h>
#include <UIKit/UIFont.h>
#include <UIKit/UILabel.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

constexpr CGFloat titleSideInset = 16;  // titles start this far in from the rows' edge
constexpr CGFloat headerAboveTitle = 16;
constexpr CGFloat headerBelowTitle = 7;
constexpr CGFloat footerAboveTitle = 7;
constexpr CGFloat footerBelowTitle = 16;
constexpr CGFloat firstGap = 35;        // a grouped table's top gap without a header title
constexpr CGFloat sectionGap = 18;      // header or footer gap without a title

std::string upper(std::string text)
{
    // toupper is undefined for negative values other than EOF, and a plain char holding a byte
    // above 127 may be negative, hence the cast to unsigned char first.
    for (auto& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

UITableView::UITableView()
{
    setup();
}

UITableView::UITableView(CGRect frame, UITableViewStyle style)
    : UIScrollView(frame)
    , m_style(style)
{
    setup();
}

// Both constructors call this once m_style has its value, since the background colour is chosen
// from it.
void UITableView::setup()
{
    setAlwaysBounceVertical(true);
    setBackgroundColor(m_style == UITableViewStyle::plain ? UIColor::systemBackgroundColor() : UIColor::systemGroupedBackgroundColor());
    // The recogniser gets the bare pointer because no Ref owns the table yet while its constructor
    // runs, so shared_from_this would fail here.
    m_selection = make<UITableViewSelectionRecognizer>(this);
    m_selection->addTarget(m_selection, UITableViewSelectionRecognizer::action());
    addGestureRecognizer(m_selection);
}

void UITableView::setDataSource(const Ref<UITableViewDataSource>& dataSource)
{
    m_dataSource = dataSource;
    reloadData();
}

void UITableView::setDelegate(const Ref<UITableViewDelegate>& delegate)
{
    m_tableDelegate = delegate;
    // The base class gets the same object for its scroll callbacks. The reload follows because row
    // heights may come from the delegate.
    UIScrollView::setDelegate(delegate);
    reloadData();
}

void UITableView::setRowHeight(CGFloat height)
{
    m_rowHeight = height;
    reloadData();
}

// Registering an identifier again replaces its class, but cells already pooled under it are still
// handed out first.
void UITableView::registerClass(Class cellClass, const std::string& reuseIdentifier)
{
    m_registered[reuseIdentifier] = cellClass;
}

Ref<UITableViewCell> UITableView::dequeueReusableCellWithIdentifier(const std::string& identifier)
{
    auto pool = m_reusePool.find(identifier);
    if (pool != m_reusePool.end() && !pool->second.empty()) {
        // Copied out before pop_back, which destroys the pool's own reference. The cell pooled
        // last is the first one reused.
        auto cell = pool->second.back();
        pool->second.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    auto registered = m_registered.find(identifier);
    if (registered == m_registered.end())
        return nullptr;
    // The cast gives null when the registered class does not make a table view cell, so null can
    // come back even for a registered identifier.
    auto cell = std::dynamic_pointer_cast<UITableViewCell>(class_createInstance(registered->second));
    // The new cell has to carry its identifier, or enqueue would drop it instead of pooling it.
    if (cell)
        cell->setReuseIdentifier(identifier);
    return cell;
}

Ref<UITableViewCell> UITableView::dequeueReusableCellWithIdentifier(const std::string& identifier, NSIndexPath)
{
    auto cell = dequeueReusableCellWithIdentifier(identifier);
    if (!cell) {
        Log::print("UITableView: no cell class registered for the identifier \"" + identifier + "\"");
        std::abort();
    }
    return cell;
}

// A cell with an empty identifier only leaves its superview; it has no pool, so it lives on only
// if something else holds it.
void UITableView::enqueue(const Ref<UITableViewCell>& cell)
{
    cell->removeFromSuperview();
    if (!cell->reuseIdentifier().empty())
        m_reusePool[cell->reuseIdentifier()].push_back(cell);
}

// Passing the current view again does not detach it but still invalidates the geometry, so a
// changed frame height is picked up. Null removes the view and the sections start at 0.
void UITableView::setTableHeaderView(Ref<UIView> view)
{
    if (m_tableHeaderView && m_tableHeaderView != view)
        m_tableHeaderView->removeFromSuperview();
    m_tableHeaderView = std::move(view);
    if (m_tableHeaderView)
        addSubview(m_tableHeaderView);
    m_geometryValid = false;
    setNeedsLayout();
}

// Nothing is asked of the data source here. Until the next layout the cards and titles stay, but
// cellForRowAtIndexPath gives null for each row. The selection is dropped as well, because the
// same index path may name another row afterwards.
void UITableView::reloadData()
{
    for (auto& [path, cell] : m_visible)
        enqueue(cell);
    m_visible.clear();
    m_selected.reset();
    m_geometryValid = false;
    setNeedsLayout();
}

// --- Geometry --------------------------------------------------------------------------------

CGFloat UITableView::headerFooterHeight(const std::optional<std::string>& title, bool header, bool first) const
{
    // A missing title and an empty one count alike: no height in a plain table, otherwise 35
    // points above the first section and 18 for other gaps.
    if (!title || title->empty()) {
        if (m_style == UITableViewStyle::plain)
            return 0;
        return header && first ? firstGap : sectionGap;
    }
    // The probe must keep the font, line limit and capitals of the real label from makeTitleLabel
    // and placeSectionViews, or the reserved height would not fit the text shown.
    UILabel probe;
    probe.setFont(UIFont::systemFontOfSize(13));
    probe.setNumberOfLines(0);
    probe.setText(header ? upper(*title) : *title);
    // An insetGrouped table 320 wide leaves 320 - 2 * (20 + 16) = 248 points. The floor of 1
    // covers a table that has no width yet.
    CGFloat width = std::max<CGFloat>(1, bounds().size.width - 2 * (sideInset() + titleSideInset));
    CGFloat text = probe.sizeThatFits(CGSizeMake(width, 1e6)).height;
    // A title measuring 16 points high needs 16 + 16 + 7 = 39 as a header and 7 + 16 + 16 = 39 as
    // a footer.
    return header ? headerAboveTitle + text + headerBelowTitle : footerAboveTitle + text + footerBelowTitle;
}

void UITableView::ensureGeometry()
{
    // A change of width alone also forces a rebuild, because titles wrap to the width; a change of
    // height moves nothing.
    if (m_geometryValid && m_geometryWidth == bounds().size.width)
        return;
    // Set before the data source is asked, so a callback that queries the table sees the sections
    // built so far instead of starting this rebuild again without end.
    m_geometryValid = true;
    m_geometryWidth = bounds().size.width;
    m_sections.clear();
    auto source = dataSource();
    auto del = tableDelegate();
    // Without a data source there are no sections, and a negative count is treated as 0; the
    // content is then as tall as the header view.
    long sections = source ? std::max(0L, source->numberOfSectionsInTableView(this)) : 0;
    CGFloat y = m_tableHeaderView ? m_tableHeaderView->frame().size.height : 0;
    for (long s = 0; s < sections; ++s) {
        SectionGeometry g;
        g.top = y;
        g.header = source->tableViewTitleForHeaderInSection(this, s);
        g.footer = source->tableViewTitleForFooterInSection(this, s);
        g.headerHeight = headerFooterHeight(g.header, true, s == 0);
        long rows = std::max(0L, source->tableViewNumberOfRowsInSection(this, s));
        CGFloat rowY = y + g.headerHeight;
        for (long r = 0; r < rows; ++r) {
            CGFloat h = del ? del->tableViewHeightForRowAtIndexPath(this, NSIndexPath::indexPathForRow(r, s)) : UITableViewAutomaticDimension;
            // Negative heights, UITableViewAutomaticDimension among them, fall back to the table's
            // row height. A height of 0 is kept.
            if (h < 0)
                h = m_rowHeight;
            g.rowTops.push_back(rowY);
            g.rowHeights.push_back(h);
            rowY += h;
        }
        // In a grouped table without titles or header view, three rows of 44 in the first section
        // get the tops 35, 79 and 123 and a rowsHeight of 132. With an 18 point footer the next
        // section starts at 185.
        g.rowsHeight = rowY - (y + g.headerHeight);
        g.footerHeight = headerFooterHeight(g.footer, false, false);
        y = g.bottom();
        m_sections.push_back(std::move(g));
    }
    setContentSize(CGSizeMake(bounds().size.width, y));
}

long UITableView::numberOfSections()
{
    ensureGeometry();
    return static_cast<long>(m_sections.size());
}

// Returns 0 for a section out of range, which rectForRowAtIndexPath relies on.
long UITableView::numberOfRowsInSection(long section)
{
    ensureGeometry();
    if (section < 0 || section >= static_cast<long>(m_sections.size()))
        return 0;
    return static_cast<long>(m_sections[section].rowTops.size());
}

CGRect UITableView::rectForRowAtIndexPath(NSIndexPath indexPath)
{
    // This one test guards both indexes used below, since the call refreshes the geometry and
    // yields 0 rows for a bad section.
    if (indexPath.row < 0 || indexPath.row >= numberOfRowsInSection(indexPath.section))
        return CGRectZero;
    const auto& g = m_sections[indexPath.section];
    CGFloat inset = sideInset();
    return CGRectMake(inset, g.rowTops[indexPath.row], bounds().size.width - 2 * inset, g.rowHeights[indexPath.row]);
}

CGRect UITableView::rectForHeaderInSection(long section)
{
    ensureGeometry();
    if (section < 0 || section >= static_cast<long>(m_sections.size()))
        return CGRectZero;
    const auto& g = m_sections[section];
    // Header and footer rectangles span the full width even in an insetGrouped table, where the
    // rows do not.
    return CGRectMake(0, g.top, bounds().size.width, g.headerHeight);
}

CGRect UITableView::rectForFooterInSection(long section)
{
    ensureGeometry();
    if (section < 0 || section >= static_cast<long>(m_sections.size()))
        return CGRectZero;
    const auto& g = m_sections[section];
    return CGRectMake(0, g.top + g.headerHeight + g.rowsHeight, bounds().size.width, g.footerHeight);
}

// Does no checks of its own: the geometry must be current and the section in range, as they are
// when placeSectionViews calls it.
CGRect UITableView::cardFrame(long section) const
{
    const auto& g = m_sections[section];
    CGFloat inset = sideInset();
    return CGRectMake(inset, g.top + g.headerHeight, bounds().size.width - 2 * inset, g.rowsHeight);
}

std::optional<NSIndexPath> UITableView::indexPathForRowAtPoint(CGPoint point)
{
    ensureGeometry();
    CGFloat inset = sideInset();
    if (point.x < inset || point.x >= bounds().size.width - inset)
        return std::nullopt;
    for (long s = 0; s < static_cast<long>(m_sections.size()); ++s) {
        const auto& g = m_sections[s];
        for (long r = 0; r < static_cast<long>(g.rowTops.size()); ++r) {
            // The top edge belongs to the row and the bottom edge does not, so with rows at 35 and
            // 79 a point at y = 79 hits only the second. Gaps and titles match no row.
            if (point.y >= g.rowTops[r] && point.y < g.rowTops[r] + g.rowHeights[r])
                return NSIndexPath::indexPathForRow(r, s);
        }
    }
    return std::nullopt;
}

// --- Cells on screen -------------------------------------------------------------------------

Ref<UITableViewCell> UITableView::cellForRowAtIndexPath(NSIndexPath indexPath)
{
    // Unlike visibleCells this does not force a layout, so it reports the rows placed by the last
    // pass.
    auto found = m_visible.find(indexPath);
    return found == m_visible.end() ? nullptr : found->second;
}

std::vector<Ref<UITableViewCell>> UITableView::visibleCells()
{
    layoutIfNeeded();
    std::vector<Ref<UITableViewCell>> cells;
    for (auto& [path, cell] : m_visible)
        cells.push_back(cell);
    return cells;
}

std::vector<NSIndexPath> UITableView::indexPathsForVisibleRows()
{
    layoutIfNeeded();
    std::vector<NSIndexPath> paths;
    for (auto& [path, cell] : m_visible)
        paths.push_back(path);
    return paths;
}

Ref<UILabel> UITableView::headerLabelForSection(long section)
{
    layoutIfNeeded();
    // Null also means that the section has no title, since placeSectionViews resets the label
    // then.
    return section >= 0 && section < static_cast<long>(m_sectionViews.size()) ? m_sectionViews[section].header : nullptr;
}

Ref<UILabel> UITableView::footerLabelForSection(long section)
{
    layoutIfNeeded();
    return section >= 0 && section < static_cast<long>(m_sectionViews.size()) ? m_sectionViews[section].footer : nullptr;
}

Ref<UILabel> UITableView::makeTitleLabel(bool header)
{
    auto label = make<UILabel>();
    label->setFont(UIFont::systemFontOfSize(13));
    label->setTextColor(UIColor::secondaryLabelColor());
    label->setNumberOfLines(0);
    label->setUserInteractionEnabled(false);
    (void)header;
    return label;
}

void UITableView::layoutSubviews()
{
    UIScrollView::layoutSubviews();
    ensureGeometry();
    if (m_tableHeaderView) {
        // Only the width is adjusted; the height was already counted in the geometry and has to
        // stay the same.
        CGRect f = m_tableHeaderView->frame();
        m_tableHeaderView->setFrame(CGRectMake(0, 0, bounds().size.width, f.size.height));
    }
    // Cards must be in place before the cells: placeCells looks a card up by section number and
    // subtracts its origin.
    placeSectionViews();
    placeCells();
}

void UITableView::placeSectionViews()
{
    // Section views are few (a settings page has a handful): all of them stay in place.
    while (m_sectionViews.size() > m_sections.size()) {
        // Section views are matched by position, so surplus ones go from the end and the others
        // are kept and given new frames and texts.
        auto& views = m_sectionViews.back();
        views.card->removeFromSuperview();
        if (views.header)
            views.header->removeFromSuperview();
        if (views.footer)
            views.footer->removeFromSuperview();
        m_sectionViews.pop_back();
    }
    while (m_sectionViews.size() < m_sections.size()) {
        SectionViews views;
        views.card = make<UIView>();
        views.card->setClipsToBounds(true);
        if (m_style == UITableViewStyle::insetGrouped)
            views.card->layer()->setCornerRadius(insetGroupedCornerRadius);
        // Goes in at the back, so the card lies behind the title labels.
        insertSubview(views.card, 0);
        m_sectionViews.push_back(std::move(views));
    }
    CGFloat titleX = sideInset() + titleSideInset;
    CGFloat titleWidth = std::max<CGFloat>(0, bounds().size.width - 2 * titleX);
    for (size_t s = 0; s < m_sections.size(); ++s) {
        const auto& g = m_sections[s];
        auto& views = m_sectionViews[s];
        views.card->setFrame(cardFrame(static_cast<long>(s)));
        auto place = [&](Ref<UILabel>& label, const std::optional<std::string>& title, bool header) {
            if (!title || title->empty()) {
                if (label)
                    label->removeFromSuperview();
                // Emptied as well as removed, so a title that returns later gets a new label.
                label.reset();
                return;
            }
            if (!label) {
                label = makeTitleLabel(header);
                addSubview(label);
            }
            // Setting the same text again would invalidate the layout being made.
            std::string text = header ? upper(*title) : *title;
            if (label->text() != text)
                label->setText(text);
            CGFloat h = label->sizeThatFits(CGSizeMake(titleWidth, 1e6)).height;
            // The header hangs from the rows and the footer starts below them. With top 0, a
            // header height of 39 and text 16 high, y is 39 - 7 - 16 = 16, which leaves
            // headerAboveTitle free above it.
            CGFloat y = header ? g.top + g.headerHeight - headerBelowTitle - h
                               : g.top + g.headerHeight + g.rowsHeight + footerAboveTitle;
            label->setFrame(CGRectMake(titleX, y, titleWidth, h));
        };
        place(views.header, g.header, true);
        place(views.footer, g.footer, false);
    }
}

void UITableView::placeCells()
{
    auto source = dataSource();
    auto del = tableDelegate();
    CGRect visible = bounds();
    std::map<NSIndexPath, Ref<UITableViewCell>> kept;
    std::vector<std::pair<NSIndexPath, bool>> wanted; // path, last row of its section
    for (long s = 0; s < static_cast<long>(m_sections.size()); ++s) {
        const auto& g = m_sections[s];
        for (long r = 0; r < static_cast<long>(g.rowTops.size()); ++r) {
            CGFloat top = g.rowTops[r];
            // A row that only touches an edge is not wanted: with the bounds starting at y = 44, a
            // row from 0 to 44 is left out.
            if (top + g.rowHeights[r] > CGRectGetMinY(visible) && top < CGRectGetMaxY(visible))
                wanted.push_back({ NSIndexPath::indexPathForRow(r, s), r + 1 == static_cast<long>(g.rowTops.size()) });
        }
    }
    // Rows that left the screen go to the pool before new ones are asked for, so they can be
    // handed out again in this very pass.
    for (auto& [path, cell] : m_visible) {
        const auto& row = path; // a structured binding cannot be captured by every compiler (clang 14)
        // A row that stays keeps its cell, so scrolling asks the data source only for rows that
        // have just come into view.
        bool stays = std::any_of(wanted.begin(), wanted.end(), [&](const auto& w) { return w.first == row; });
        if (stays)
            kept[path] = cell;
        else
            enqueue(cell);
    }
    m_visible = std::move(kept);
    for (const auto& [path, last] : wanted) {
        // For a row without a cell this creates a null entry, which is what marks it as fresh. The
        // reference survives later insertions, as std::map does not move its elements.
        auto& cell = m_visible[path];
        bool fresh = !cell;
        if (fresh) {
            cell = source ? source->tableViewCellForRowAtIndexPath(this, path) : nullptr;
            if (!cell) {
                Log::print("UITableView: the data source gave no cell for row " + path.description());
                cell = make<UITableViewCell>();
            }
        }
        auto& card = m_sectionViews[path.section].card;
        CGRect row = rectForRowAtIndexPath(path);
        // The card already holds the side inset and the section's offset: a row at y = 79 in a
        // card at y = 35 gets x = 0 and y = 44.
        CGRect inCard = CGRectMake(0, row.origin.y - card->frame().origin.y, row.size.width, row.size.height);
        if (cell->superviewPointer() != card.get())
            card->addSubview(cell);
        cell->setFrame(inCard);
        // Set on each pass in both directions, because a reused cell may come from another
        // position in its section.
        cell->separatorView()->setHidden(last && m_style != UITableViewStyle::plain);
        // m_selected is what counts, not the cell's own flag: a selected row that scrolls away and
        // back may get a different cell, which is marked again here.
        cell->setSelected(m_selected && *m_selected == path);
        // Sent once when a row gets its cell, after frame and selection are set, so the delegate's
        // changes are not overwritten in this pass.
        if (fresh && del)
            del->tableViewWillDisplayCell(this, cell.get(), path);
    }
}

// --- Selection -------------------------------------------------------------------------------

void UITableView::selectRowAtIndexPath(std::optional<NSIndexPath> indexPath, bool animated)
{
    // At most one row is selected, so the old one is cleared first; nullopt just clears. A row off
    // screen is only remembered until placeCells gives it a cell. The delegate is not told from
    // here.
    if (m_selected) {
        if (auto cell = cellForRowAtIndexPath(*m_selected))
            cell->setSelected(false, animated);
    }
    m_selected = indexPath;
    if (m_selected) {
        if (auto cell = cellForRowAtIndexPath(*m_selected))
            cell->setSelected(true, animated);
    }
}

void UITableView::deselectRowAtIndexPath(NSIndexPath indexPath, bool animated)
{
    // Naming a row that is not the selected one leaves the selection alone and only clears that
    // row's cell.
    if (m_selected && *m_selected == indexPath)
        m_selected.reset();
    if (auto cell = cellForRowAtIndexPath(indexPath))
        cell->setSelected(false, animated);
}

void UITableView::scrollToRowAtIndexPath(NSIndexPath indexPath, bool animated)
{
    CGRect row = rectForRowAtIndexPath(indexPath);
    // An unknown row yields CGRectZero, so it causes no scrolling; nor does a row of height 0.
    if (row.size.height > 0)
        scrollRectToVisible(row, animated);
}

// The point must be in content coordinates, like the row tops it is compared with.
void UITableView::rowTapped(CGPoint point)
{
    auto path = indexPathForRowAtPoint(point);
    if (!path)
        return;
    // Selected before the delegate hears of it, so a deselect from inside the callback finds the
    // row selected and can fade it out. Tapping the selected row again notifies again.
    selectRowAtIndexPath(path, false);
    // The delegate may let the table go (popping its page); it stays alive for the call.
    auto keepAlive = std::static_pointer_cast<UITableView>(shared_from_this());
    if (auto del = tableDelegate())
        del->tableViewDidSelectRowAtIndexPath(this, *path);
}
