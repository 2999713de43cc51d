#pragma once
// The Settings app's root page: a few of the system's rows, then one row per installed settings
// bundle (SettingsBundles.h) with its icon. Choosing a bundle's row loads it and pushes its
// first page; the system rows lead nowhere here.
#include "SettingsBundles.h"

#include <UIKit/UITableView.h>
#include <UIKit/UIViewController.h>

class SettingsRootViewController : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    OBJC_CLASS(SettingsRootViewController, UIViewController)

    SettingsRootViewController() = default;
    explicit SettingsRootViewController(std::vector<SettingsBundle> bundles);

    const Ref<UITableView>& tableView() const { return m_table; }
    void viewDidLoad() override;

    long numberOfSectionsInTableView(UITableView*) override { return m_bundles.empty() ? 1 : 2; }
    long tableViewNumberOfRowsInSection(UITableView*, long section) override;
    Ref<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;

private:
    std::vector<SettingsBundle> m_bundles;
    Ref<UITableView> m_table;
};
