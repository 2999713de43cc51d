/*
 * Shows a fixed list of colours in a table and writes the tapped one to the preferences. The
 * stored value is the only state: the checkmark, the extra row for an unlisted colour and the row
 * count are worked out from it on each request, so a reload after a store brings them all up to
 * date. Colours are compared as upper-case text, which is why stored values are normalised before
 * they meet the list.
 */
#include <QuorvaneKit/QVColourPickerViewController.h>

#include <QuorvaneKit/QVPrefsManager.h>
#include <QuorvaneKit/QVSwatch.h>

#include <Foundation/Log.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>

#include <algorithm>
#include <cctype>

namespace {

std::string upper(std::string text)
{
    // The cast matters because std::toupper is undefined for negative values, which a plain char
    // can hold.
    for (auto& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

const std::vector<QVColourPickerViewController::Choice>& QVColourPickerViewController::choices()
{
    static const std::vector<Choice> list {
        { "White", "FFFFFF" }, { "Red", "FF3A30" }, { "Orange", "FF9500" }, { "Yellow", "FFCC00" },
        { "Green", "34C759" }, { "Mint", "00C7BE" }, { "Teal", "30B0C7" }, { "Cyan", "32ADE6" },
        { "Blue", "007AFF" }, { "Indigo", "5856D6" }, { "Purple", "AF52DE" }, { "Pink", "FF2D55" },
        { "Brown", "A2845E" }, { "Grey", "8E8E93" }, { "Black", "000000" },
    };
    return list;
}

// "ff9500" gives "Orange" and "12ab34" gives "#12AB34". The text is not checked for being a
// colour, so other input also comes back upper-cased behind a "#".
std::string QVColourPickerViewController::nameForHex(const std::string& hex)
{
    std::string key = upper(hex);
    for (const auto& choice : choices()) {
        if (key == choice.hex)
            return choice.name;
    }
    return "#" + key;
}

QVColourPickerViewController::QVColourPickerViewController(QVPreferenceRow row)
    : m_row(std::move(row))
{
    setTitle(m_row.title);
}

std::string QVColourPickerViewController::currentHex() const
{
    std::string hex = make<QVPrefsManager>()->stringForKey(m_row.key, m_row.defaultColour, m_row.domain);
    // A stored string that is not six hexadecimal digits counts as unset, and the row's default
    // takes its place.
    return upper(QVPreferenceRows::isHexColour(hex) ? hex : m_row.defaultColour);
}

bool QVColourPickerViewController::hasCustomRow() const
{
    std::string hex = currentHex();
    return std::none_of(choices().begin(), choices().end(), [&](const Choice& c) { return hex == c.hex; });
}

void QVColourPickerViewController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    m_table = make<UITableView>(view()->bounds(), UITableViewStyle::insetGrouped);
    m_table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    view()->addSubview(m_table);
    // shared_from_this needs a controller already owned by a shared pointer, so this cannot move
    // to the constructor.
    auto self = std::static_pointer_cast<QVColourPickerViewController>(shared_from_this());
    m_table->setDataSource(self);
    m_table->setDelegate(self);
}

long QVColourPickerViewController::tableViewNumberOfRowsInSection(UITableView*, long)
{
    return static_cast<long>(choices().size()) + (hasCustomRow() ? 1 : 0);
}

Ref<UITableViewCell> QVColourPickerViewController::tableViewCellForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath)
{
    auto cell = tableView->dequeueReusableCellWithIdentifier("QVColourChoice");
    if (!cell)
        cell = make<UITableViewCell>(UITableViewCellStyle::defaultStyle, "QVColourChoice");
    std::string current = currentHex();
    // The custom row shifts the list down by one: row 0 becomes -1, the custom colour, and row 1
    // becomes 0, "White". The row count and the tap handler must use the same shift.
    long index = indexPath.row - (hasCustomRow() ? 1 : 0);
    std::string hex = index < 0 ? current : choices()[index].hex;
    cell->textLabel()->setText(index < 0 ? "Custom (#" + current + ")" : choices()[index].name);
    // Set on both outcomes, since a reused cell may still carry the checkmark of its former row.
    cell->setAccessoryType(hex == current ? UITableViewCellAccessoryType::checkmark : UITableViewCellAccessoryType::none);
    cell->imageView()->setImage(QVSwatch::image(QVSwatch::colourFromHex(hex).value_or(UIColor::blackColor())));
    return cell;
}

void QVColourPickerViewController::tableViewDidSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    long index = indexPath.row - (hasCustomRow() ? 1 : 0);
    // The custom row stands for the colour already stored, so there is nothing to write.
    if (index < 0)
        return;
    if (!make<QVPrefsManager>()->setObject(PlistValue(std::string(choices()[index].hex)), m_row.key, m_row.domain))
        Log::print("[QuorvaneKit]: could not store the colour for " + m_row.key);
    // The whole table is reloaded because the row count can change: picking a listed colour
    // removes the custom row, taking 16 rows to 15.
    tableView->reloadData();
}
