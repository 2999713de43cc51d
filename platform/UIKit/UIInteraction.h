#pragma once
// UIInteraction: a behaviour added to a view as a whole (a context menu on long press), rather
// than a single recogniser.
//
//  - The view owns its interactions (UIView::addInteraction); an interaction sees its view
//    without owning it: view() is null once the view is gone or the interaction was removed.
//  - Adding calls willMoveToView(the view) then didMoveToView(the view); removing calls
//    willMoveToView(null) then didMoveToView(null). Adding an interaction that belongs to
//    another view moves it (removed there first). An interaction installs what it needs
//    (its recognisers) in didMoveToView and takes it away again when it leaves.
//
// Main thread only.
#include <ObjC/NSObject.h>

#include <memory>

class UIView;
struct UILayoutItemHandle;

class UIInteraction : public NSObject {
public:
    OBJC_CLASS(UIInteraction, NSObject)

    // The view the interaction is attached to, or null.
    Ref<UIView> view() const;
    // A borrow of the view, also while that view is still inside its constructor.
    UIView* viewPointer() const;

    virtual void willMoveToView(UIView* view) { }
    virtual void didMoveToView(UIView* view) { }

    // Framework: set by UIView around the two calls above.
    void setViewHandle(std::shared_ptr<UILayoutItemHandle> handle) { m_viewHandle = std::move(handle); }

private:
    std::shared_ptr<UILayoutItemHandle> m_viewHandle;
};
