#pragma once
// Which icon an indicator shows: a caller's own image (`custom`), an animated check mark
// (`done`) or an animated red cross (`error`). A small value; the image of a custom preset is
// shared, never copied.
//
// Main thread only (createView makes views).
#include <Tavik/indicator/HUDIndicatorHaptic.h>

#include <UIKit/UIImage.h>
#include <UIKit/UIView.h>

class HUDIndicatorIconPreset {
public:
    enum class Kind { custom, done, error };

    // A null image gives an image view without an image.
    static HUDIndicatorIconPreset custom(Ref<UIImage> image) { return { Kind::custom, std::move(image) }; }
    static HUDIndicatorIconPreset done() { return { Kind::done, nullptr }; }
    static HUDIndicatorIconPreset error() { return { Kind::error, nullptr }; }

    Kind kind() const { return m_kind; }
    // The image of a custom preset; null for the others.
    const Ref<UIImage>& image() const { return m_image; }

    // A new icon view with a zero frame (the indicator sizes and places it): done → a check
    // mark view, error → a cross view tinted systemRed, custom → an aspect-fit image view.
    Ref<UIView> createView() const;
    // error → error; done and custom → success.
    HUDIndicatorHaptic getHaptic() const;

private:
    HUDIndicatorIconPreset(Kind kind, Ref<UIImage> image)
        : m_kind(kind)
        , m_image(std::move(image))
    {
    }

    Kind m_kind;
    Ref<UIImage> m_image;
};
