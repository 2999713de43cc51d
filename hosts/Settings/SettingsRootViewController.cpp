/*
 * Presents the system rows and the installed bundles as two sections of one table. Section 0 reads
 * from the fixed systemRows array and section 1 from m_bundles, so a row number is an index into
 * the array of its section. The bundle list is taken in the constructor and does not change
 * afterwards. Selecting a bundle's row goes through SettingsBundles::open, and the page it returns
 * is pushed on the navigation stack.
 */
#include "SettingsRootViewController.h"

#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UINavigationController.h>

namespace {

struct SystemRow {
    const char* title;
    const char* symbol;
};
// The row count of section 0 is taken from this array, so a row added here appears without further
// changes.
constexpr SystemRow systemRows[] = {
    { "General", "gearshape.fill" },
    { "Display & Brightness", "sparkles" },
    { "Privacy & Security", "seal.fill" },
};

} // namespace

SettingsRootViewController::SettingsRootViewController(std::vector<SettingsBundle> bundles)
    : m_bundles(std::move(bundles))
{
    setTitle("Settings");
}

void SettingsRootViewController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    m_table = make<UITableView>(view()->bounds(), UITableViewStyle::insetGrouped);
    m_table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    view()->addSubview(m_table);
    // shared_from_this needs an object already owned by a shared pointer, so this could not be
    // done in the constructor.
    auto self = std::static_pointer_cast<SettingsRootViewController>(shared_from_this());
    m_table->setDataSource(self);
    m_table->setDelegate(self);
}

long SettingsRootViewController::tableViewNumberOfRowsInSection(UITableView*, long section)
{
    // Section 1 is reported only when m_bundles has entries, so an empty list leaves no blank
    // section.
    return section == 0 ? static_cast<long>(std::size(systemRows)) : static_cast<long>(m_bundles.size());
}

Ref<UITableViewCell> SettingsRootViewController::tableViewCellForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath)
{
    // Both kinds of row share one reuse identifier, so a cell may arrive with the other kind's
    // look. Each branch therefore sets its own text, image and corner radius.
    auto cell = tableView->dequeueReusableCellWithIdentifier("SettingsRow");
    if (!cell)
        cell = make<UITableViewCell>(UITableViewCellStyle::defaultStyle, "SettingsRow");
    cell->setAccessoryType(UITableViewCellAccessoryType::disclosureIndicator);
    if (indexPath.section == 0) {
        const auto& row = systemRows[indexPath.row];
        cell->textLabel()->setText(row.title);
        cell->imageView()->setImage(UIImage::systemImageNamed(row.symbol));
        cell->imageView()->setTintColor(UIColor::systemGrayColor());
        cell->imageView()->layer()->setCornerRadius(0);
        return cell;
    }
    const auto& bundle = m_bundles[indexPath.row];
    cell->textLabel()->setText(bundle.label);
    // Setting null when there is no icon also removes the image left by the cell's earlier row.
    cell->imageView()->setImage(bundle.iconPath ? UIImage::imageWithContentsOfFile(*bundle.iconPath) : nullptr);
    cell->imageView()->setClipsToBounds(true);
    cell->imageView()->layer()->setCornerRadius(7);
    return cell;
}

void SettingsRootViewController::tableViewDidSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    // Row numbers of the system section must not reach m_bundles, where they would pick an
    // unrelated bundle.
    if (indexPath.section != 1)
        return;
    auto page = SettingsBundles::open(m_bundles[indexPath.row]);
    // A null page has already been logged by open, so the tap then just leaves the row deselected.
    if (page && navigationController())
        navigationController()->pushViewController(page, true);
}
