#pragma once
// QVPaidPrefsHomeViewController: the framework's home page of a tweak's settings, in an inset
// grouped table. The header shows the cover image across the top, the round icon overlapping its
// lower edge, the name and the version, then toggleContainerView, an empty slot 130 points tall
// where the tweak puts its own enable switch. Below: a row that opens the single options page
// (an instance of the class the configuration names, pushed on the navigation stack) and, when
// the page's class answers "presentTutorialVC", a row that sends it.
//
// An absent cover or icon leaves its place out of the header; a class name that names no page
// prints one line and opens nothing. Main thread only.
#include <QuorvaneKit/QVPrefsConfig.h>
#include <UIKit/UITableView.h>
#include <UIKit/UIViewController.h>

class UIImageView;
class UILabel;

class QVPaidPrefsHomeViewController : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    OBJC_CLASS(QVPaidPrefsHomeViewController, UIViewController)

    static constexpr CGFloat coverHeight = 190;
    static constexpr CGFloat iconSide = 84;
    static constexpr CGFloat toggleContainerHeight = 130;

    QVPaidPrefsHomeViewController() = default;

    void updateWithPrefsConfig(const Ref<QVPrefsConfig>& config);
    const Ref<QVPrefsConfig>& prefsConfig() const { return m_config; }
    // The slot for the tweak's switch (made with the view).
    const Ref<UIView>& toggleContainerView();

    const Ref<UITableView>& tableView() const { return m_table; }
    const Ref<UIImageView>& coverView() const { return m_cover; }
    const Ref<UIImageView>& iconView() const { return m_icon; }
    const Ref<UILabel>& nameLabel() const { return m_name; }
    const Ref<UILabel>& versionLabel() const { return m_version; }
    // The rows' titles, in order ("Settings", "Tutorial").
    std::vector<std::string> rowTitles() const;

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    long tableViewNumberOfRowsInSection(UITableView*, long section) override;
    Ref<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;

private:
    enum class Row { options, tutorial };
    std::vector<Row> rows() const;
    void layoutHeader();
    void openOptions();

    Ref<QVPrefsConfig> m_config;
    Ref<UITableView> m_table;
    Ref<UIView> m_header;
    Ref<UIImageView> m_cover;
    Ref<UIImageView> m_icon;
    Ref<UILabel> m_name;
    Ref<UILabel> m_version;
    Ref<UIView> m_toggleContainer;
};
