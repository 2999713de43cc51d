#pragma once
// The Photos app's Albums screen as the host defines it: its own viewWillAppear: and
// traitCollectionDidChange:, which the extension's hooks replace.
#include <ObjC/runtime.h>
#include <UIKit/UITraitCollection.h>
#include <UIKit/UIViewController.h>

class PUAlbumsGadgetViewController : public UIViewController {
public:
    OBJC_CLASS_WITH_METHODS(PUAlbumsGadgetViewController, UIViewController)
};

inline void PUAlbumsGadgetViewController::objcRegisterMethods(Class cls)
{
    objc::addMethod(cls, "viewWillAppear:", +[](id self, SEL, bool animated) {
        static_cast<PUAlbumsGadgetViewController*>(self)->UIViewController::viewWillAppear(animated);
    });
    objc::addMethod(cls, "traitCollectionDidChange:", +[](id self, SEL, UITraitCollection* previous) {
        static_cast<PUAlbumsGadgetViewController*>(self)->UIViewController::traitCollectionDidChange(previous);
    });
}
