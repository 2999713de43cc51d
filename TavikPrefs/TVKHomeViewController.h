#pragma once
// TVKHomeViewController: the settings bundle's first page, the maker's home page configured for
// Tavik: cover, icon, name and version, the enable switch in the framework's toggle slot, the
// options page "TVKConfigViewController" and the seven-step tutorial.
#include <QuorvaneKit/QVPaidPrefsHomeViewController.h>
#include <QuorvaneKit/QVPrefsConfig.h>

class TVKHomeViewController : public QVPaidPrefsHomeViewController {
public:
    OBJC_CLASS_WITH_METHODS(TVKHomeViewController, QVPaidPrefsHomeViewController)

    static constexpr const char* heroPath = "/var/LIY/Quorvane/Preferences/TavikPrefs.bundle/Assets/Images/hero.png";
    static constexpr const char* iconPath = "/var/LIY/Quorvane/Preferences/TavikPrefs.bundle/Assets/Images/icon.png";

    TVKHomeViewController() = default;

    void viewDidLoad() override;
    // Sent by the framework's home page when its tutorial row is chosen.
    void presentTutorialVC();

    const Ref<QVPrefsConfig>& config() const { return m_config; }
    void setConfig(Ref<QVPrefsConfig> config) { m_config = std::move(config); }

private:
    Ref<QVPrefsConfig> m_config;
};
