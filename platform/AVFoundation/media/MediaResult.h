#pragma once
// The movie engine's two result types. Every expected failure (a file that cannot be opened, a
// folder that is not writable, a full disk, a file that is not a movie, a cancelled export) comes
// back as a MediaError the caller must look at; nothing in the engine throws or aborts on bad
// input.
#include <string>
#include <utility>
#include <variant>

enum class MediaErrorCode {
    CannotOpen,     // the file could not be opened for reading or created for writing
    NotAMovie,      // empty, truncated or not a container the engine reads
    NoVideoTrack,   // a movie without the video track the operation needs
    InvalidArgument,// sizes, times or formats the engine cannot work with
    Codec,          // no encoder/decoder, or it refused the stream
    WriteFailed,    // the container could not be written (disk full, I/O error)
    Timeout,        // the read deadline passed
    EndOfStream,    // sequential reading reached the end
    Cancelled,      // an export was cancelled
    TooLong,        // a movie claiming a duration or frame count past the read limits
};

const char* mediaErrorCodeName(MediaErrorCode code);

struct MediaError {
    MediaErrorCode code;
    std::string message;
    // "WriteFailed: writing packet: No space left on device"
    std::string description() const;
};

// Success with a value, or a MediaError.
template<class T>
class [[nodiscard]] MediaResult {
public:
    MediaResult(T value)
        : m_state(std::move(value))
    {
    }
    MediaResult(MediaError error)
        : m_state(std::move(error))
    {
    }

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }
    // Reading the value of a failed result (or the error of a successful one) is a programming
    // error; std::get stops with std::bad_variant_access.
    T& value() { return std::get<0>(m_state); }
    const T& value() const { return std::get<0>(m_state); }
    T* operator->() { return &value(); }
    T& operator*() { return value(); }
    const MediaError& error() const { return std::get<1>(m_state); }

private:
    std::variant<T, MediaError> m_state;
};

// Success without a value, or a MediaError.
class [[nodiscard]] MediaStatus {
public:
    MediaStatus() = default;
    MediaStatus(MediaError error)
        : m_error(std::move(error))
        , m_failed(true)
    {
    }
    static MediaStatus success() { return {}; }

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const MediaError& error() const { return m_error; }

private:
    MediaError m_error { MediaErrorCode::InvalidArgument, {} };
    bool m_failed = false;
};
