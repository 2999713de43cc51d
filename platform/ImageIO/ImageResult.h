#pragma once
// What can go wrong while reading or writing an image, and the result type the codecs hand back.
// Every failure here is an expected one (bytes that are not an image, a damaged or truncated file,
// a header asking for more pixels than allowed): the caller must look at the result. Nothing in
// ImageIO throws on bad input or stops the process.
#include <string>
#include <utility>
#include <variant>

namespace imageio {

enum class ImageErrorCode {
    empty,         // zero bytes of input
    unknownFormat, // the bytes are neither a JPEG nor a PNG
    malformed,     // the format is recognised but the data is damaged or truncated
    tooLarge,      // the header asks for more pixels than the decode limits allow
    unsupported,   // a valid file this build cannot represent (e.g. a CMYK JPEG)
    invalidImage,  // an encode was asked for an image the format cannot hold (e.g. wider than 65500 for JPEG)
    codecFailure,  // the codec library failed for a reason of its own (out of memory, ...)
    fileSystem,    // a file to read could not be opened or read
};

// A stable, lower-camel name for the code ("tooLarge"), for messages and logs.
const char* imageErrorCodeName(ImageErrorCode code);

struct ImageError {
    ImageErrorCode code;
    std::string message; // one line for a person: what failed and why
};

// A value or the error that prevented it. Check ok() before value().
template<class T>
class [[nodiscard]] ImageResult {
public:
    ImageResult(T value) : m_state(std::move(value)) { }
    ImageResult(ImageError error) : m_state(std::move(error)) { }

    bool ok() const { return std::holds_alternative<T>(m_state); }
    explicit operator bool() const { return ok(); }
    // Precondition: ok().
    const T& value() const& { return std::get<T>(m_state); }
    T& value() & { return std::get<T>(m_state); }
    T&& value() && { return std::get<T>(std::move(m_state)); }
    // Precondition: !ok().
    const ImageError& error() const { return std::get<ImageError>(m_state); }

private:
    std::variant<T, ImageError> m_state;
};

} // namespace imageio
