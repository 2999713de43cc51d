#pragma once
// Told which sticker the user picked: its name exactly as the catalogue holds it. Main thread.
#include <string>

class StickerPickerDelegate {
public:
    virtual ~StickerPickerDelegate() = default;
    virtual void didSelectSticker(const std::string& name) = 0;
};
