#pragma once
// Told which emoji the user picked, rendered into an image with a transparent background
// (never null). Main thread.
#include <ObjC/Ref.h>

class UIImage;

class EmojiPickerDelegate {
public:
    virtual ~EmojiPickerDelegate() = default;
    virtual void didSelectEmoji(const Ref<UIImage>& image) = 0;
};
