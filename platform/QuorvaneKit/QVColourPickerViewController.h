#pragma once
// QVColourPickerViewController: picks the colour of one colour row. A list of the system's
// colours, each with its swatch; the stored one carries the checkmark (a stored colour that is
// none of them shows as "Custom" on top). A tap stores the colour as six hexadecimal digits,
// "RRGGBB", in the row's key and domain, and moves the checkmark. Main thread only.
#include <QuorvaneKit/QVPreferenceRows.h>
#include <UIKit/UITableView.h>
#include <UIKit/UIViewController.h>

#include <string>
#include <vector>

class QVColourPickerViewController : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    OBJC_CLASS(QVColourPickerViewController, UIViewController)

    struct Choice {
        const char* name;
        const char* hex;
    };
    static const std::vector<Choice>& choices();
    // "White" for "FFFFFF" (any case), else "#RRGGBB".
    static std::string nameForHex(const std::string& hex);

    QVColourPickerViewController() = default;
    explicit QVColourPickerViewController(QVPreferenceRow row);

    const Ref<UITableView>& tableView() const { return m_table; }
    // The stored colour, upper case.
    std::string currentHex() const;

    void viewDidLoad() override;
    long tableViewNumberOfRowsInSection(UITableView*, long section) override;
    Ref<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;

private:
    bool hasCustomRow() const;

    QVPreferenceRow m_row;
    Ref<UITableView> m_table;
};
