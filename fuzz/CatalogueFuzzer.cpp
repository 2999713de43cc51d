// The sticker and emoji catalogue decoders on any bytes: sections or an error, never a crash.
#include <Tavik/pickers/EmojiArray.h>
#include <Tavik/pickers/StickerArray.h>

#include <Foundation/PropertyListDecoder.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    auto bytes = NSData::dataWithBytes(data, size);
    Ref<NSError> error;
    auto stickers = PropertyListDecoder::decodeArray<StickerArray>(bytes, &error);
    if (!stickers && !error)
        std::abort(); // a failure always says why
    error = nullptr;
    auto emoji = PropertyListDecoder::decodeArray<EmojiArray>(bytes, &error);
    if (!emoji && !error)
        std::abort();
    return 0;
}
