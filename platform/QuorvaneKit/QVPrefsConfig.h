#pragma once
// QVPrefsConfig: what a page of the framework shows, set by the bundle before
// updateWithPrefsConfig:. Home pages read the hero images, name, version, the options page's
// class name and the two tutorial flags; list pages read the name, the title and the name of
// the bundle's property list of rows. Absent images are simply not shown.
//
// The bundle folder is "/var/LIY/Quorvane/Preferences/<tweakName>Prefs.bundle" unless one is
// set: the framework's pages read their resources ("PrimarySetting.plist") from there.
#include <ObjC/NSObject.h>
#include <UIKit/UIImage.h>

#include <string>

class QVPrefsConfig : public NSObject {
public:
    OBJC_CLASS(QVPrefsConfig, NSObject)

    static constexpr const char* preferencesFolder = "/var/LIY/Quorvane/Preferences";

    QVPrefsConfig() = default;

    const Ref<UIImage>& heroCover() const { return m_heroCover; }
    void setHeroCover(Ref<UIImage> image) { m_heroCover = std::move(image); }
    const Ref<UIImage>& heroIcon() const { return m_heroIcon; }
    void setHeroIcon(Ref<UIImage> image) { m_heroIcon = std::move(image); }
    const std::string& tweakName() const { return m_tweakName; }
    void setTweakName(std::string name) { m_tweakName = std::move(name); }
    const std::string& tweakVersion() const { return m_tweakVersion; }
    void setTweakVersion(std::string version) { m_tweakVersion = std::move(version); }
    bool isCategoriesAvailable() const { return m_categoriesAvailable; }
    void setIsCategoriesAvailable(bool available) { m_categoriesAvailable = available; }
    const std::string& singlePrefsClassName() const { return m_singlePrefsClassName; }
    void setSinglePrefsClassName(std::string name) { m_singlePrefsClassName = std::move(name); }
    bool isTutorialVideoAvailable() const { return m_tutorialVideoAvailable; }
    void setIsTutorialVideoAvailable(bool available) { m_tutorialVideoAvailable = available; }
    const std::string& titleString() const { return m_titleString; }
    void setTitleString(std::string title) { m_titleString = std::move(title); }
    const std::string& plistName() const { return m_plistName; }
    void setPlistName(std::string name) { m_plistName = std::move(name); }

    std::string bundlePath() const;
    void setBundlePath(std::string path) { m_bundlePath = std::move(path); }

private:
    Ref<UIImage> m_heroCover;
    Ref<UIImage> m_heroIcon;
    std::string m_tweakName;
    std::string m_tweakVersion;
    bool m_categoriesAvailable = false;
    std::string m_singlePrefsClassName;
    bool m_tutorialVideoAvailable = false;
    std::string m_titleString;
    std::string m_plistName;
    std::string m_bundlePath;
};
