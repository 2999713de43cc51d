#pragma once
// QVUtilities: the framework's small helpers. haptic: plays an impact: 0 light, 1 medium,
// 2 heavy (other values: light). Main thread only.
#include <ObjC/NSObject.h>

class QVUtilities : public NSObject {
public:
    OBJC_CLASS(QVUtilities, NSObject)

    static Ref<QVUtilities> sharedInstance();
    void haptic(long style);
};
