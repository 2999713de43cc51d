#pragma once
// The extension's full-screen camera screen, presented by the Albums launcher.
// For now a black screen; the capture engine and the camera controls build on it.
#include <UIKit/UIViewController.h>

class TavikCameraViewController : public UIViewController {
public:
    OBJC_CLASS(TavikCameraViewController, UIViewController)

    void viewDidLoad() override;
    bool prefersStatusBarHidden() const override { return true; }
};
