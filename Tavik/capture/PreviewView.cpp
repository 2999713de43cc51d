/*
 * Backs the view with a capture preview layer; the cast in videoPreviewLayer relies on layerClass
 * naming that type.
 */
#include "PreviewView.h"

PreviewView::PreviewView(CGRect frame, ShutterVideoGravity gravity)
    : UIView(frame)
    , gravity(gravity)
{
}

Class PreviewView::layerClass() const
{
    return AVCaptureVideoPreviewLayer::classObject();
}

Ref<AVCaptureVideoPreviewLayer> PreviewView::videoPreviewLayer() const
{
    return cast<AVCaptureVideoPreviewLayer>(layer());
}
