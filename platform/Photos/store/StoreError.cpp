/*
 * Turns each store error code into the literal spelling of its own name; the strings have static
 * storage, so callers keep them without freeing.
 */
#include <Photos/store/StoreError.h>

namespace photos {

const char* storeErrorCodeName(StoreErrorCode code)
{
    switch (code) {
    case StoreErrorCode::sourceMissing: return "sourceMissing";
    case StoreErrorCode::sourceUnreadable: return "sourceUnreadable";
    case StoreErrorCode::notMedia: return "notMedia";
    case StoreErrorCode::wrongKind: return "wrongKind";
    case StoreErrorCode::outsideRoot: return "outsideRoot";
    case StoreErrorCode::diskFull: return "diskFull";
    case StoreErrorCode::fileSystem: return "fileSystem";
    case StoreErrorCode::corruptIndex: return "corruptIndex";
    case StoreErrorCode::database: return "database";
    }
    // Reached by a value outside the enumerators, such as a cast integer.
    return "unknown";
}

} // namespace photos
