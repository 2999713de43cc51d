#pragma once
// PreviewView: the view that shows the live camera picture. Its layer is a capture preview
// layer (AVCaptureVideoPreviewLayer), which carries the session and, once the session has a
// camera input, the connection whose video orientation the capture controller sets.
//
// The gravity is fixed at construction; later changes to the controller's videoGravity do not
// reach it. Built from a frame and a gravity only. Main thread only.
#include <Tavik/capture/ShutterVideoGravity.h>

#include <AVFoundation/AVCaptureVideoPreviewLayer.h>
#include <UIKit/UIView.h>

class PreviewView : public UIView {
public:
    OBJC_CLASS(PreviewView, UIView)

    PreviewView(CGRect frame, ShutterVideoGravity gravity);

    const ShutterVideoGravity gravity;

    Class layerClass() const override;
    // The view's layer as the preview layer it is.
    Ref<AVCaptureVideoPreviewLayer> videoPreviewLayer() const;
};
