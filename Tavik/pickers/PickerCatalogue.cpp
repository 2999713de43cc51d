/*
 * Derives a sticker's file path from its name and loads the image, refusing unsuitable names
 * before any file is read.
 */
#include <Tavik/pickers/PickerCatalogue.h>

#include <UIKit/UIImage.h>

namespace PickerCatalogue {

std::optional<std::string> stickerImagePath(const std::string& name)
{
    // As a C string, a path would end at a NUL and lose its ".png".
    if (name.empty() || name == ".." || name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
        return std::nullopt;
    return std::string(stickersFolder) + name + ".png";
}

Ref<UIImage> stickerImage(const std::string& name)
{
    auto path = stickerImagePath(name);
    return path ? UIImage::imageWithContentsOfFile(*path) : nullptr;
}

} // namespace PickerCatalogue
