#include "TavikCameraViewController.h"

#include <UIKit/UIColor.h>
#include <UIKit/UIView.h>

void TavikCameraViewController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::blackColor());
}
