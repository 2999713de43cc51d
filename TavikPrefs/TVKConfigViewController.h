#pragma once
// TVKConfigViewController: the bundle's options page, the maker's list page over the bundle's
// "PrimarySetting" rows, titled "Settings".
#include <QuorvaneKit/QVPreferencesListViewController.h>

class TVKConfigViewController : public QVPreferencesListViewController {
public:
    OBJC_CLASS(TVKConfigViewController, QVPreferencesListViewController)

    TVKConfigViewController() = default;
    void viewDidLoad() override;
};
