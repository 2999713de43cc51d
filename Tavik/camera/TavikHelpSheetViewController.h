#pragma once
// TavikHelpSheetViewController: the short help the camera screen's question-mark button
// opens, a sheet over a dark blur listing the seven usage steps of the settings tutorial,
// each with its symbol, under the title "How to use Tavik". A swipe down or the close button
// dismisses it.
//
// Main thread only.
#include <UIKit/UIViewController.h>

#include <array>

class TavikHelpSheetViewController : public UIViewController {
public:
    OBJC_CLASS_WITH_METHODS(TavikHelpSheetViewController, UIViewController)

    struct Step {
        const char* symbol;
        const char* text;
    };
    static const std::array<Step, 7>& steps();

    TavikHelpSheetViewController(); // a page sheet, dark

    void viewDidLoad() override;
    void closeTapped();
};
