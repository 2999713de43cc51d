#pragma once
// QVPreferencesListViewController: the framework's list page of options. Its rows come from the
// bundle's property list named by the configuration (see QVPreferenceRows.h), in an inset
// grouped table: a switch row reads and writes its Bool key, a colour row shows the stored
// colour and opens the colour picker, which writes six hexadecimal digits. Every value is read
// afresh through a plain QVPrefsManager whenever the page is shown.
//
// A list that cannot be used leaves the page empty and prints one line. Main thread only.
#include <QuorvaneKit/QVPreferenceRows.h>
#include <QuorvaneKit/QVPrefsConfig.h>
#include <UIKit/UITableView.h>
#include <UIKit/UIViewController.h>

class UIControl;
class UISwitch;

class QVPreferencesListViewController : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    OBJC_CLASS_WITH_METHODS(QVPreferencesListViewController, UIViewController)

    QVPreferencesListViewController() = default;

    void updateWithPrefsConfig(const Ref<QVPrefsConfig>& config);
    const Ref<QVPrefsConfig>& prefsConfig() const { return m_config; }
    const QVPreferenceList& rows() const { return m_list; }
    const Ref<UITableView>& tableView() const { return m_table; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    long numberOfSectionsInTableView(UITableView*) override;
    long tableViewNumberOfRowsInSection(UITableView*, long section) override;
    Ref<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
    std::optional<std::string> tableViewTitleForHeaderInSection(UITableView*, long section) override;
    std::optional<std::string> tableViewTitleForFooterInSection(UITableView*, long section) override;
    void tableViewDidSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;

private:
    void switchChanged(Ref<UIControl> control);
    const QVPreferenceRow* rowAt(NSIndexPath indexPath) const;

    Ref<QVPrefsConfig> m_config;
    QVPreferenceList m_list;
    Ref<UITableView> m_table;
};
