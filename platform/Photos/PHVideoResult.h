#pragma once
// What PHImageManager hands back for a video until the AVFoundation asset classes take its
// place: an object that names the library's file of the video. Callers reach the URL through
// URL(), the same spelling as AVURLAsset's, so a caller that casts the result to the URL-asset
// type it knows keeps working when the manager starts handing out AVURLAssets for the same file.
#include <Foundation/NSURL.h>
#include <ObjC/NSObject.h>

class PHVideoResult : public NSObject {
public:
    OBJC_CLASS(PHVideoResult, NSObject)

    PHVideoResult() = default;
    explicit PHVideoResult(Ref<NSURL> url) : m_url(std::move(url)) { }
    // A file URL of a device path ("file:///var/mobile/Media/DCIM/100APPLE/IMG_0002.MOV").
    const Ref<NSURL>& URL() const { return m_url; }
    std::string description() const override { return "<PHVideoResult " + (m_url ? m_url->absoluteString() : std::string()) + ">"; }

private:
    Ref<NSURL> m_url;
};
