#pragma once
// What can go wrong in the photo store, and the result type its operations hand back.
// Every failure is an expected one (bad input, a full disk, a damaged index): the caller must
// look at the result; nothing here throws or stops the process.
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace photos {

enum class StoreErrorCode {
    sourceMissing,  // the file to add does not exist
    sourceUnreadable, // it exists but cannot be read (a folder, no permission, an I/O error)
    notMedia,       // its bytes are neither a JPEG/PNG image nor a QuickTime/MPEG-4 movie
    wrongKind,      // an image was offered as a video or the other way round
    outsideRoot,    // a path that does not lie inside the device root
    diskFull,       // writing the library's copy ran out of space
    fileSystem,     // any other failure creating, syncing or renaming the library's files
    corruptIndex,   // the index file is not a library index (damaged, or not SQLite at all)
    database,       // SQLite refused an operation on a healthy index
};

// A stable, lower-camel name for the code ("diskFull"), for messages and logs.
const char* storeErrorCodeName(StoreErrorCode code);

struct StoreError {
    StoreErrorCode code;
    std::string message; // one line for a person: what failed, on which file
};

// A value or the error that prevented it. Check ok() before value().
template<class T>
class [[nodiscard]] StoreResult {
public:
    StoreResult(T value) : m_state(std::move(value)) { }
    StoreResult(StoreError error) : m_state(std::move(error)) { }

    bool ok() const { return std::holds_alternative<T>(m_state); }
    explicit operator bool() const { return ok(); }
    // Precondition: ok().
    const T& value() const& { return std::get<T>(m_state); }
    T& value() & { return std::get<T>(m_state); }
    T&& value() && { return std::get<T>(std::move(m_state)); }
    // Precondition: !ok().
    const StoreError& error() const { return std::get<StoreError>(m_state); }

private:
    std::variant<T, StoreError> m_state;
};

// For operations that yield nothing but may fail: empty means success.
using StoreStatus = std::optional<StoreError>;

} // namespace photos
