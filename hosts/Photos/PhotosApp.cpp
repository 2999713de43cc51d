/*
 * Builds the tab bar interface and carries the chosen tab over from one run to the next.
 * buildInterface creates the four pages and selects the tab that rememberedTab finds in the
 * preferences file; selectTab switches tabs by name and writes the choice back. It uses the tab
 * bar controller that buildInterface makes, so the interface has to be built first. Tabs are
 * stored by name and turned into an index through tabNames.
 */
#include "PhotosApp.h"

#include "AssetViewerController.h"
#include "LibraryGridCell.h"
#include "LibraryGridViewController.h"
#include "PUAlbumsGadgetViewController.h"

#include <common/TitledPageController.h>

#include <Foundation/NSSearchPaths.h>
#include <Foundation/PropertyListFiles.h>
#include <UIKit/UITabBarController.h>
#include <UIKit/UIWindow.h>

#include <algorithm>

namespace {

const char* const lastTabKey = "LastSelectedTab";

std::string preferencesFile()
{
    return NSHomeDirectory() + "/Library/Preferences/com.apple.mobileslideshow.plist";
}

} // namespace

// The catalogue must have an entry "photos", since the lookup's result is dereferenced at once.
PhotosApp::PhotosApp()
    : HostApp(*AppCatalogue::find("photos"))
{
}

// The order must match the view controllers in buildInterface, because a position here is used
// directly as the tab index.
const std::vector<std::string>& PhotosApp::tabNames()
{
    static const std::vector<std::string> names { "library", "foryou", "albums", "search" };
    return names;
}

void PhotosApp::registerClasses()
{
    (void)PUAlbumsGadgetViewController::classObject();
    (void)LibraryGridViewController::classObject();
    (void)LibraryGridCell::classObject();
    (void)AssetViewerController::classObject();
}

// A missing file, a missing or non-string value and an unknown name all give 0, the Library tab. A
// stored "albums" gives 2.
long PhotosApp::rememberedTab() const
{
    auto stored = NSDictionary::dictionaryWithContentsOfFile(preferencesFile());
    if (!stored)
        return 0;
    auto it = stored->find(lastTabKey);
    if (it == stored->end() || !it->second.asString())
        return 0;
    const auto& names = tabNames();
    auto found = std::find(names.begin(), names.end(), *it->second.asString());
    return found == names.end() ? 0 : found - names.begin();
}

void PhotosApp::rememberTab(long index)
{
    // The existing preferences are read first so that the other keys survive the write; without a
    // readable file it starts from an empty dictionary.
    auto stored = NSDictionary::dictionaryWithContentsOfFile(preferencesFile()).value_or(PlistDictionary {});
    // The index must lie within tabNames; selectTab takes it from a successful search there.
    stored.insert_or_assign(lastTabKey, PlistValue(tabNames()[static_cast<size_t>(index)]));
    // Losing the remembered tab only means starting on Library next time.
    (void)NSDictionary::writeToFile(stored, preferencesFile(), true);
}

Ref<UIWindow> PhotosApp::buildInterface()
{
    m_tabs = make<UITabBarController>();
    m_tabs->setViewControllers({
        make<LibraryGridViewController>(),
        make<TitledPageController>("For You", std::vector<std::string> { "Memories and suggestions appear here." }),
        make<PUAlbumsGadgetViewController>(),
        make<TitledPageController>("Search", std::vector<std::string> { "Search your photos" }),
    });
    // The index refers to the controllers just set, so the selection comes after them.
    m_tabs->setSelectedIndex(rememberedTab());

    m_window = make<UIWindow>();
    m_window->setRootViewController(m_tabs);
    m_window->makeKeyAndVisible();
    return m_window;
}

CommandResult PhotosApp::selectTab(const std::string& name)
{
    const auto& names = tabNames();
    auto found = std::find(names.begin(), names.end(), name);
    // An unknown name fails before anything changes, leaving both the shown tab and the stored one
    // as they were.
    if (found == names.end())
        return CommandResult::failure("tab: expected library, foryou, albums or search, not '" + name + "'");
    long index = found - names.begin();
    m_tabs->setSelectedIndex(index);
    rememberTab(index);
    return CommandResult::success();
}
