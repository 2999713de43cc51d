#pragma once
// The Photos app: a tab bar controller as the key window's root with the tabs Library,
// For You, Albums (PUAlbumsGadgetViewController) and Search. The app remembers the last tab it
// showed (its own preferences, "LastSelectedTab") and starts on Library when it has none.
#include <common/HostApp.h>

class UITabBarController;

class PhotosApp : public HostApp {
public:
    PhotosApp();

    void registerClasses() override;
    Ref<UIWindow> buildInterface() override;
    CommandResult selectTab(const std::string& name) override;

    // "library", "foryou", "albums", "search" in tab order.
    static const std::vector<std::string>& tabNames();

private:
    void rememberTab(long index);
    long rememberedTab() const;

    Ref<UIWindow> m_window;
    Ref<UITabBarController> m_tabs;
};
