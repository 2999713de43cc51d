#pragma once
// The pickers' catalogue files and their loading.
//
// A catalogue is a property list whose root is an array of sections (StickerArray.h,
// EmojiArray.h). Loading reads the whole file and decodes it all or nothing: on any failure
// the error's description is written to standard output and the picker gets no sections.
// Read anew by every picker; nothing is cached.
//
// Sticker images: the file of a sticker named N is the stickers folder + N + ".png". A name
// that could reach outside that folder (one with a "/", the name "..", an empty name or one
// with a NUL character) has no file: it reads as a missing image, so a catalogue can never make
// the picker or the editor read other files.
//
// Main thread only.
#include <Foundation/Log.h>
#include <Foundation/NSData.h>
#include <Foundation/NSURL.h>
#include <Foundation/PropertyListDecoder.h>
#include <Foundation/PropertyListFiles.h>

#include <optional>
#include <string>
#include <vector>

class UIImage;

namespace PickerCatalogue {

inline constexpr const char* assetsFolder = "/var/LIY/Application Support/Tavik.bundle/Assets/";
inline constexpr const char* stickersCatalogue = "/var/LIY/Application Support/Tavik.bundle/Assets/Stickers.plist";
inline constexpr const char* emojiCatalogue = "/var/LIY/Application Support/Tavik.bundle/Assets/Emoji.plist";
inline constexpr const char* stickersFolder = "/var/LIY/Application Support/Tavik.bundle/Assets/Stickers/";

enum class Trace { decoded, nothing };

// Whole file, then decode; see above. `trace` says whether a successful load writes the
// decoded sections to standard output.
template<class Section>
std::vector<Section> load(const char* path, Trace trace)
{
    Ref<NSError> error;
    auto data = NSData::dataWithContentsOfFileUpTo(path, PlistFile::catalogueLimit, &error);
    if (!data) {
        Log::print(error ? error->localizedDescription() : std::string("cannot read ") + path);
        return {};
    }
    auto sections = PropertyListDecoder::decodeArray<Section>(data, &error);
    if (!sections) {
        Log::print(error ? error->localizedDescription() : std::string("cannot decode ") + path);
        return {};
    }
    if (trace == Trace::decoded)
        Log::print(describe(*sections));
    return std::move(*sections);
}

// The sticker's image file, or nothing for a name that must not name a file.
std::optional<std::string> stickerImagePath(const std::string& name);
// The sticker's image, or null (no file, unreadable, not an image, or an unsafe name).
Ref<UIImage> stickerImage(const std::string& name);

} // namespace PickerCatalogue
