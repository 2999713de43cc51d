/*
 * Turns a loaded row list into table cells and carries taps and switch flips on to the picker or
 * the stored preferences. updateWithPrefsConfig fills m_list, the table's callbacks read it by
 * index path, and switchChanged finds its row again through the tag the cell builder put on the
 * switch. The configuration may arrive before or after viewDidLoad: m_list is kept either way, and
 * reloads are skipped while there is no table.
 */
#include <QuorvaneKit/QVPreferencesListViewController.h>

#include <QuorvaneKit/QVColourPickerViewController.h>
#include <QuorvaneKit/QVPrefsManager.h>
#include <QuorvaneKit/QVSwatch.h>

#include <Foundation/Log.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UISwitch.h>

namespace {

// Row 3 of section 2 gets tag 2003, which decodes as 2003 % 1000 = 3 and 2003 / 1000 = 2. The
// round trip holds for row numbers below 1000.
constexpr long tagStride = 1000; // a switch's tag is section × 1000 + row

} // namespace

void QVPreferencesListViewController::objcRegisterMethods(Class cls)
{
    objc::addMember<&QVPreferencesListViewController::switchChanged>(cls, "switchChanged:");
}

void QVPreferencesListViewController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    m_table = make<UITableView>(view()->bounds(), UITableViewStyle::insetGrouped);
    m_table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    view()->addSubview(m_table);
    // shared_from_this works only once a shared pointer owns the controller, which rules out doing
    // this in the constructor.
    auto self = std::static_pointer_cast<QVPreferencesListViewController>(shared_from_this());
    m_table->setDataSource(self);
    m_table->setDelegate(self);
}

void QVPreferencesListViewController::updateWithPrefsConfig(const Ref<QVPrefsConfig>& config)
{
    m_config = config;
    // A null configuration is stored, but the title, rows and table stay as they were.
    if (!config)
        return;
    setTitle(config->titleString());
    std::string path = config->bundlePath() + "/" + config->plistName() + ".plist";
    m_list = QVPreferenceRows::load(path);
    if (m_list.error)
        Log::print("[QuorvaneKit]: " + *m_list.error);
    if (m_table)
        m_table->reloadData();
}

void QVPreferencesListViewController::viewWillAppear(bool animated)
{
    UIViewController::viewWillAppear(animated);
    // A colour picked on the page above shows when this page comes back.
    if (m_table)
        m_table->reloadData();
}

// Null for an index path outside the list. The pointer leads into m_list, so it must not be kept
// across updateWithPrefsConfig, which replaces the whole list.
const QVPreferenceRow* QVPreferencesListViewController::rowAt(NSIndexPath indexPath) const
{
    if (indexPath.section < 0 || indexPath.section >= static_cast<long>(m_list.groups.size()))
        return nullptr;
    const auto& rows = m_list.groups[indexPath.section].rows;
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(rows.size()))
        return nullptr;
    return &rows[indexPath.row];
}

long QVPreferencesListViewController::numberOfSectionsInTableView(UITableView*)
{
    return static_cast<long>(m_list.groups.size());
}

// section indexes the groups directly, so it must be below the count numberOfSectionsInTableView
// gives; the header and footer callbacks have the same precondition.
long QVPreferencesListViewController::tableViewNumberOfRowsInSection(UITableView*, long section)
{
    return static_cast<long>(m_list.groups[section].rows.size());
}

std::optional<std::string> QVPreferencesListViewController::tableViewTitleForHeaderInSection(UITableView*, long section)
{
    return m_list.groups[section].header;
}

std::optional<std::string> QVPreferencesListViewController::tableViewTitleForFooterInSection(UITableView*, long section)
{
    return m_list.groups[section].footer;
}

Ref<UITableViewCell> QVPreferencesListViewController::tableViewCellForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath)
{
    const QVPreferenceRow* row = rowAt(indexPath);
    auto prefs = make<QVPrefsManager>();
    // Switch and colour rows use separate reuse identifiers, so a recycled cell does not bring a
    // switch into a colour row.
    if (row && row->kind == QVPreferenceRow::Kind::switchRow) {
        auto cell = tableView->dequeueReusableCellWithIdentifier("QVSwitchRow");
        if (!cell)
            cell = make<UITableViewCell>(UITableViewCellStyle::defaultStyle, "QVSwitchRow");
        cell->setSelectionStyle(UITableViewCellSelectionStyle::none);
        cell->textLabel()->setText(row->title);
        auto toggle = std::dynamic_pointer_cast<UISwitch>(cell->accessoryView());
        // A recycled cell already carries its switch with the target attached, so one is made only
        // when missing.
        if (!toggle) {
            toggle = make<UISwitch>();
            toggle->addTarget(ref(this), sel_registerName("switchChanged:"), UIControlEventValueChanged);
            cell->setAccessoryView(toggle);
        }
        // Set on every pass, because a recycled switch still holds the tag and state of the row it
        // served before.
        toggle->setTag(indexPath.section * tagStride + indexPath.row);
        toggle->setOn(prefs->boolForKey(row->key, row->defaultBool, row->domain));
        return cell;
    }
    auto cell = tableView->dequeueReusableCellWithIdentifier("QVColourRow");
    if (!cell)
        cell = make<UITableViewCell>(UITableViewCellStyle::value1, "QVColourRow");
    if (!row)
        return cell;
    cell->textLabel()->setText(row->title);
    std::string hex = prefs->stringForKey(row->key, row->defaultColour, row->domain);
    // Stored text that is not a colour, such as "red", is named by the default, in step with the
    // fallback colourForKey makes for the swatch.
    if (!QVPreferenceRows::isHexColour(hex))
        hex = row->defaultColour;
    cell->detailTextLabel()->setText(QVColourPickerViewController::nameForHex(hex));
    cell->imageView()->setImage(QVSwatch::image(prefs->colourForKey(row->key, row->defaultColour, row->domain)));
    cell->setAccessoryType(UITableViewCellAccessoryType::disclosureIndicator);
    return cell;
}

void QVPreferencesListViewController::tableViewDidSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    const QVPreferenceRow* row = rowAt(indexPath);
    // Tapping a switch row outside its switch changes nothing; the value follows the switch alone.
    if (!row || row->kind != QVPreferenceRow::Kind::colourRow)
        return;
    auto picker = make<QVColourPickerViewController>(*row);
    if (auto navigation = navigationController())
        navigation->pushViewController(picker, true);
    else
        presentViewController(picker, true);
}

void QVPreferencesListViewController::switchChanged(Ref<UIControl> control)
{
    auto toggle = std::dynamic_pointer_cast<UISwitch>(control);
    if (!toggle)
        return;
    // Reverses the tag arithmetic of the cell builder; rowAt then turns away a tag that has no row
    // in the current list.
    const QVPreferenceRow* row = rowAt(NSIndexPath::indexPathForRow(toggle->tag() % tagStride, toggle->tag() / tagStride));
    if (!row)
        return;
    make<QVPrefsManager>()->setBool(toggle->isOn(), row->key, row->domain);
}
