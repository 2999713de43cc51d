#pragma once
// The Photos app's Albums screen: a title and a grid of album tiles. It registers its own
// viewWillAppear: and traitCollectionDidChange: in the runtime (not only inherited ones), so a
// hook installed on this class swaps this class's entries and hands back implementations that
// end here.
//
// The albums are read again whenever the screen is about to appear and whenever the library
// changes while the app runs (a save from the camera, say).
#include <Photos/PHChange.h>
#include <UIKit/UIViewController.h>

class PUAlbumsGadgetViewController : public UIViewController, public PHPhotoLibraryChangeObserver {
public:
    OBJC_CLASS_WITH_METHODS(PUAlbumsGadgetViewController, UIViewController)

    PUAlbumsGadgetViewController();
    ~PUAlbumsGadgetViewController() override;

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void traitCollectionDidChange(UITraitCollection* previous) override;

    // PHPhotoLibraryChangeObserver: any thread; the albums are read again on the main thread.
    void photoLibraryDidChange(const Ref<PHChange>& change) override;

    // How many times each ran (the hooked tests look at these).
    int viewWillAppearCount() const { return m_viewWillAppearCount; }
    int traitChangeCount() const { return m_traitChangeCount; }

private:
    void showAlbums();

    int m_viewWillAppearCount = 0;
    int m_traitChangeCount = 0;
};
