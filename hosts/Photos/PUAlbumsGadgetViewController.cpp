/*
 * Keeps an AlbumsGridView filled with fresh album summaries. loadView creates that view and starts
 * observing the library; after that, both an appearance and a library change lead to showAlbums,
 * which reads all the summaries again and hands them to the grid. The observer ends with the
 * controller.
 */
#include "PUAlbumsGadgetViewController.h"

#include "AlbumsGridView.h"
#include "PhotoLibrarySummary.h"

#include <Dispatch/DispatchQueue.h>
#include <Photos/PHPhotoLibrary.h>

void PUAlbumsGadgetViewController::objcRegisterMethods(Class cls)
{
    objc::addMember<&PUAlbumsGadgetViewController::viewWillAppear>(cls, "viewWillAppear:");
    objc::addMember<&PUAlbumsGadgetViewController::traitCollectionDidChange>(cls, "traitCollectionDidChange:");
}

PUAlbumsGadgetViewController::PUAlbumsGadgetViewController()
{
    setTitle("Albums");
}

PUAlbumsGadgetViewController::~PUAlbumsGadgetViewController()
{
    PHPhotoLibrary::sharedPhotoLibrary()->unregisterChangeObserver(this);
}

void PUAlbumsGadgetViewController::loadView()
{
    setView(make<AlbumsGridView>());
    PHPhotoLibrary::sharedPhotoLibrary()->registerChangeObserver(ref(this));
}

void PUAlbumsGadgetViewController::showAlbums()
{
    // Nothing is read when the view is of some other type.
    if (auto grid = cast<AlbumsGridView>(view()))
        grid->showAlbums(readAlbumSummaries());
}

void PUAlbumsGadgetViewController::photoLibraryDidChange(const Ref<PHChange>&)
{
    Weak<PUAlbumsGadgetViewController> weak = ref(this);
    DispatchQueue::main()->async([weak] {
        // The controller may be gone, or have no view, by the time the block runs. Checking
        // isViewLoaded first matters because asking for view() would load one.
        if (auto self = weak.lock(); self && self->isViewLoaded())
            self->showAlbums();
    });
}

void PUAlbumsGadgetViewController::viewWillAppear(bool animated)
{
    UIViewController::viewWillAppear(animated);
    ++m_viewWillAppearCount;
    // Cheap when nothing changed: the covers are asked for again only when they differ.
    showAlbums();
}

void PUAlbumsGadgetViewController::traitCollectionDidChange(UITraitCollection* previous)
{
    UIViewController::traitCollectionDidChange(previous);
    ++m_traitChangeCount;
}
