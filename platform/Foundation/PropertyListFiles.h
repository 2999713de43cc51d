#pragma once
// Property-list files on device paths, in the spellings of NSDictionary and NSArray:
// dictionaryWithContentsOfFile: answers nothing for a missing, unreadable or corrupt file, or
// one whose top level is not a dictionary; writeToFile:atomically: writes XML and reports
// success. PlistFile carries the NSError for callers that want the reason.
#include <Foundation/NSError.h>
#include <Foundation/NSURL.h>
#include <Foundation/PlistValue.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace PlistFile {

// Size limits per kind of list, checked before a byte is read (NSFileReadTooLargeError):
constexpr std::uint64_t storeLimit = std::uint64_t(1) << 20;     // settings stores, preferences, privacy
constexpr std::uint64_t catalogueLimit = std::uint64_t(8) << 20; // catalogues, bundle lists (the default)
constexpr std::uint64_t filterLimit = std::uint64_t(64) << 10;   // the substrate's filter lists

std::optional<PlistValue> read(std::string_view path, Ref<NSError>* error, std::uint64_t maxBytes = catalogueLimit);

// A store file: an empty dictionary when the file does not exist, nothing (with the error)
// when it exists but cannot be read as a dictionary. Callers use the defaults then and must
// not write the store, or they would replace what they could not read.
std::optional<PlistDictionary> readStore(std::string_view path, Ref<NSError>* error);
// XML; atomic writes go through a temporary file in the same folder (see NSData.h).
bool write(const PlistValue& value, std::string_view path, bool atomically, Ref<NSError>* error);

} // namespace PlistFile

struct NSDictionary {
    static std::optional<PlistDictionary> dictionaryWithContentsOfFile(std::string_view path);
    static std::optional<PlistDictionary> dictionaryWithContentsOfURL(const Ref<NSURL>& url, Ref<NSError>* error);
    static bool writeToFile(const PlistDictionary& dictionary, std::string_view path, bool atomically);
    static bool writeToURL(const PlistDictionary& dictionary, const Ref<NSURL>& url, Ref<NSError>* error);
};

struct NSArray {
    static std::optional<PlistArray> arrayWithContentsOfFile(std::string_view path);
    static bool writeToFile(const PlistArray& array, std::string_view path, bool atomically);
};
