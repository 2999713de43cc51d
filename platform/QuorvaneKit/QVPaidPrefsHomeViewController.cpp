/*
 * Builds a settings home page from a configuration: a header laid out by hand above a table of at
 * most two rows. The views are made once when the view loads; a new configuration then fills them,
 * lays the header out again and reloads the table. The row list is not stored but derived from the
 * configuration and the class's methods each time it is needed, and the count, the cells and the
 * taps all go through it, so they share one order. Header layout runs again when the view's width
 * changes.
 */
#include <QuorvaneKit/QVPaidPrefsHomeViewController.h>

#include <Foundation/Log.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UINavigationController.h>

#include <algorithm>

namespace {

constexpr CGFloat gap = 10;

} // namespace

// Created on first request, so it can be filled before the view loads; viewDidLoad then puts this
// same view in the header. The width of 320 is provisional, as layoutHeader sets the real frame.
const Ref<UIView>& QVPaidPrefsHomeViewController::toggleContainerView()
{
    if (!m_toggleContainer)
        m_toggleContainer = make<UIView>(CGRectMake(0, 0, 320, toggleContainerHeight));
    return m_toggleContainer;
}

void QVPaidPrefsHomeViewController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    m_table = make<UITableView>(view()->bounds(), UITableViewStyle::insetGrouped);
    m_table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    view()->addSubview(m_table);

    m_header = make<UIView>();
    m_cover = make<UIImageView>();
    m_cover->setContentMode(UIViewContentMode::scaleAspectFill);
    // Aspect fill scales the image past the frame when the proportions differ, and clipping cuts
    // off the excess.
    m_cover->setClipsToBounds(true);
    m_header->addSubview(m_cover);
    m_icon = make<UIImageView>();
    m_icon->setContentMode(UIViewContentMode::scaleAspectFill);
    m_icon->setClipsToBounds(true);
    // Half the side, 42 points, turns the square frame into a circle; the clipping above makes the
    // image follow it.
    m_icon->layer()->setCornerRadius(iconSide / 2);
    m_icon->layer()->setBorderWidth(3);
    m_icon->layer()->setBorderColor(UIColor::whiteColor().CGColor());
    // Added after the cover so that it is drawn on top where the two overlap.
    m_header->addSubview(m_icon);
    m_name = make<UILabel>();
    m_name->setFont(UIFont::systemFontOfSize(28, UIFontWeightBold));
    m_name->setTextAlignment(NSTextAlignment::center);
    m_header->addSubview(m_name);
    m_version = make<UILabel>();
    m_version->setFont(UIFont::systemFontOfSize(15));
    m_version->setTextColor(UIColor::secondaryLabelColor());
    m_version->setTextAlignment(NSTextAlignment::center);
    m_header->addSubview(m_version);
    m_header->addSubview(toggleContainerView());

    auto self = std::static_pointer_cast<QVPaidPrefsHomeViewController>(shared_from_this());
    m_table->setDataSource(self);
    m_table->setDelegate(self);
    layoutHeader();
}

void QVPaidPrefsHomeViewController::updateWithPrefsConfig(const Ref<QVPrefsConfig>& config)
{
    m_config = config;
    // A null configuration is remembered, which takes the options row out of rows(), but the
    // title, header and table are not refreshed here.
    if (!config)
        return;
    setTitle(config->tweakName());
    // The image views and labels exist only after viewDidLoad, so the view must be loaded before
    // they are filled.
    loadViewIfNeeded();
    m_cover->setImage(config->heroCover());
    m_icon->setImage(config->heroIcon());
    m_name->setText(config->tweakName());
    m_version->setText(config->tweakVersion());
    layoutHeader();
    m_table->reloadData();
}

void QVPaidPrefsHomeViewController::viewDidLayoutSubviews()
{
    UIViewController::viewDidLayoutSubviews();
    // layoutHeader gives the header the view's width, so the next pass finds them equal and does
    // not lay it out again. Height is ignored because no header frame depends on the view's
    // height.
    if (m_header && m_header->bounds().size.width != view()->bounds().size.width)
        layoutHeader();
}

void QVPaidPrefsHomeViewController::layoutHeader()
{
    if (!m_header)
        return;
    CGFloat width = view()->bounds().size.width;
    bool hasCover = m_cover->image() != nullptr;
    bool hasIcon = m_icon->image() != nullptr;
    m_cover->setHidden(!hasCover);
    m_icon->setHidden(!hasIcon);
    // y is the lower edge of what is placed so far. With a cover and an icon, the icon spans 148
    // to 232, the name starts at 242, the version at 276 and the switch slot at 316, for a header
    // of 446 points when both labels have their minimum height. With neither image, the name
    // starts at 10 and the header is 214 high.
    CGFloat y = 0;
    if (hasCover) {
        m_cover->setFrame(CGRectMake(0, 0, width, coverHeight));
        y = coverHeight;
    }
    if (hasIcon) {
        // Over the cover's lower edge when there is one, else at the top with some room.
        CGFloat iconTop = hasCover ? coverHeight - iconSide / 2 : 24;
        m_icon->setFrame(CGRectMake((width - iconSide) / 2, iconTop, iconSide, iconSide));
        y = iconTop + iconSide;
    }
    y += gap;
    // The minimum keeps a line's room even for an empty name, so the parts below do not move up.
    CGFloat h = std::max<CGFloat>(34, m_name->sizeThatFits(CGSizeMake(width, 100)).height);
    m_name->setFrame(CGRectMake(16, y, width - 32, h));
    y += h;
    h = std::max<CGFloat>(20, m_version->sizeThatFits(CGSizeMake(width, 100)).height);
    m_version->setFrame(CGRectMake(16, y, width - 32, h));
    y += h + 2 * gap;
    m_toggleContainer->setFrame(CGRectMake(0, y, width, toggleContainerHeight));
    y += toggleContainerHeight;
    m_header->setFrame(CGRectMake(0, 0, width, y));
    // Handed to the table last, once the frame is final, because the rows start below the header's
    // height.
    m_table->setTableHeaderView(m_header);
}

// A row's index depends on which rows are present: without an options class, the tutorial row
// moves from 1 to 0. Callers must therefore look the kind up here and not assume a fixed index.
std::vector<QVPaidPrefsHomeViewController::Row> QVPaidPrefsHomeViewController::rows() const
{
    std::vector<Row> list;
    if (m_config && !m_config->singlePrefsClassName().empty())
        list.push_back(Row::options);
    // Asks the runtime by name, since this class itself declares no such method; the row appears
    // once the object's class has one.
    if (class_respondsToSelector(objcClass(), sel_registerName("presentTutorialVC")))
        list.push_back(Row::tutorial);
    return list;
}

std::vector<std::string> QVPaidPrefsHomeViewController::rowTitles() const
{
    std::vector<std::string> titles;
    for (Row row : rows())
        titles.push_back(row == Row::options ? "Settings" : "Tutorial");
    return titles;
}

long QVPaidPrefsHomeViewController::tableViewNumberOfRowsInSection(UITableView*, long)
{
    return static_cast<long>(rows().size());
}

Ref<UITableViewCell> QVPaidPrefsHomeViewController::tableViewCellForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath)
{
    auto cell = tableView->dequeueReusableCellWithIdentifier("QVHomeRow");
    if (!cell)
        cell = make<UITableViewCell>(UITableViewCellStyle::defaultStyle, "QVHomeRow");
    auto list = rows();
    // The bounds check comes first so that an index past the list is never read; such a cell gets
    // the tutorial look.
    bool options = indexPath.row < static_cast<long>(list.size()) && list[indexPath.row] == Row::options;
    cell->textLabel()->setText(options ? "Settings" : "Tutorial");
    cell->imageView()->setImage(UIImage::systemImageNamed(options ? "gearshape.fill" : "book"));
    cell->setAccessoryType(UITableViewCellAccessoryType::disclosureIndicator);
    return cell;
}

void QVPaidPrefsHomeViewController::tableViewDidSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    auto list = rows();
    if (indexPath.row >= static_cast<long>(list.size()))
        return;
    if (list[indexPath.row] == Row::options)
        openOptions();
    else
        objc::msgSend<void>(this, "presentTutorialVC");
}

// Needs a configuration to be set. The tap handler ensures this, as rows() lists the options row
// only when there is one with a class name.
void QVPaidPrefsHomeViewController::openOptions()
{
    const std::string& name = m_config->singlePrefsClassName();
    // The cast gives null both when no instance was made and when the instance is not a view
    // controller, so one check covers the two cases.
    auto page = std::dynamic_pointer_cast<UIViewController>(objc_createInstance(name));
    if (!page) {
        Log::print("[QuorvaneKit]: no options page of class " + name);
        return;
    }
    // Outside a navigation stack there is nothing to push on, so the page is presented over this
    // one.
    if (auto navigation = navigationController())
        navigation->pushViewController(page, true);
    else
        presentViewController(page, true);
}
