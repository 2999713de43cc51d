#include "PUAlbumsGadgetViewController.h"

#include "AlbumsGridView.h"
#include "PhotoLibrarySummary.h"

void PUAlbumsGadgetViewController::objcRegisterMethods(Class cls)
{
    objc::addMember<&PUAlbumsGadgetViewController::viewWillAppear>(cls, "viewWillAppear:");
    objc::addMember<&PUAlbumsGadgetViewController::traitCollectionDidChange>(cls, "traitCollectionDidChange:");
}

PUAlbumsGadgetViewController::PUAlbumsGadgetViewController()
{
    setTitle("Albums");
}

void PUAlbumsGadgetViewController::loadView()
{
    setView(make<AlbumsGridView>());
}

void PUAlbumsGadgetViewController::viewWillAppear(bool animated)
{
    UIViewController::viewWillAppear(animated);
    ++m_viewWillAppearCount;
    // The library may have changed while another tab (or the camera) was in front.
    if (auto grid = cast<AlbumsGridView>(view()))
        grid->showAlbums(PhotoLibrarySummary::read());
}

void PUAlbumsGadgetViewController::traitCollectionDidChange(UITraitCollection* previous)
{
    UIViewController::traitCollectionDidChange(previous);
    ++m_traitChangeCount;
}
