#pragma once
// The two user-settable colours of the capture button, read from the maker's settings in the
// settings bundle's domain. Every read creates a fresh QVPrefsManager and asks it again, so a
// colour changed in the settings pages shows from the next read on; nothing is cached.
//
//  - cameraRingColour: "cameraRingColour", default "FFFFFF" (white): the ring's border.
//  - cameraRecordingColour: "cameraRecordingColour", default "FF3A30": the recording dot.
//
// Never instantiated. Any thread (the settings framework reads its file afresh each time).
#include <UIKit/UIColor.h>

class TavikMananger {
public:
    TavikMananger() = delete;

    static UIColor cameraRecordingColour();
    static UIColor cameraRingColour();
};
