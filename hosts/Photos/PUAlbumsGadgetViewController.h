#pragma once
// The Photos app's Albums screen: a title and a grid of album tiles. It registers its own
// viewWillAppear: and traitCollectionDidChange: in the runtime (not only inherited ones), so a
// hook installed on this class swaps this class's entries and hands back implementations that
// end here.
#include <UIKit/UIViewController.h>

class PUAlbumsGadgetViewController : public UIViewController {
public:
    OBJC_CLASS_WITH_METHODS(PUAlbumsGadgetViewController, UIViewController)

    PUAlbumsGadgetViewController();

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void traitCollectionDidChange(UITraitCollection* previous) override;

    // How many times each ran (the hooked tests look at these).
    int viewWillAppearCount() const { return m_viewWillAppearCount; }
    int traitChangeCount() const { return m_traitChangeCount; }

private:
    int m_viewWillAppearCount = 0;
    int m_traitChangeCount = 0;
};
