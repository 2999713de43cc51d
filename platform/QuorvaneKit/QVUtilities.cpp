/*
 * Plays impact haptics through a shared helper object, with a new generator for each call.
 */
#include <QuorvaneKit/QVUtilities.h>

#include <UIKit/UIFeedbackGenerator.h>

Ref<QVUtilities> QVUtilities::sharedInstance()
{
    // Built on first use; C++ makes that initialisation thread-safe.
    static const Ref<QVUtilities> shared = make<QVUtilities>();
    return shared;
}

void QVUtilities::haptic(long style)
{
    auto impact = style == 1 ? UIImpactFeedbackStyle::medium : style == 2 ? UIImpactFeedbackStyle::heavy : UIImpactFeedbackStyle::light;
    make<UIImpactFeedbackGenerator>(impact)->impactOccurred();
}
