#pragma once
// PropertyListDecoder: turns a property list into values of record types, the way the
// device's Codable decoder does for a list of keyed records.
//
// A record type R provides
//     static R decode(PlistKeyedRecord& record);   // reads its keys through `record`
//     PlistDictionary encoded() const;              // the same keys, written back
// Keys are matched exactly; other keys of a dictionary are ignored; there are no defaults, so a
// missing key is an error.
//
// Decoding is all or nothing: the first element that is not a dictionary, the first missing key
// and the first value of the wrong type fail the whole decode with an NSError in
// NSCocoaErrorDomain (NSCoderValueNotFoundError for a missing key, NSCoderReadCorruptError for
// anything else). Its localized description names the problem and where it is ("Index 1" /
// "Title"), which is what callers write to standard output.
#include <Foundation/NSData.h>
#include <Foundation/NSError.h>
#include <Foundation/PlistValue.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum : long {
    NSCoderReadCorruptError = 4864,
    NSCoderValueNotFoundError = 4865,
};

// One dictionary being decoded. After the first failure every read returns an empty value and
// the failure stays the one reported.
class PlistKeyedRecord {
public:
    PlistKeyedRecord(const PlistDictionary& dictionary, std::vector<std::string> codingPath);

    std::string decodeString(std::string_view key);
    std::vector<std::string> decodeStringArray(std::string_view key);

    bool failed() const { return m_error != nullptr; }
    const Ref<NSError>& error() const { return m_error; }

private:
    const PlistValue* require(std::string_view key);
    void fail(long code, const std::string& kind, std::vector<std::string> path, const std::string& detail);

    const PlistDictionary& m_dictionary;
    std::vector<std::string> m_codingPath;
    Ref<NSError> m_error;
};

class PropertyListDecoder {
public:
    // The data read as a property list whose root is an array of records.
    template<class Record>
    static std::optional<std::vector<Record>> decodeArray(const Ref<NSData>& data, Ref<NSError>* error)
    {
        auto root = rootArray(data, error);
        if (!root)
            return std::nullopt;
        std::vector<Record> records;
        records.reserve(root->size());
        for (size_t index = 0; index < root->size(); ++index) {
            auto* dictionary = recordAt(*root, index, error);
            if (!dictionary)
                return std::nullopt;
            PlistKeyedRecord record(*dictionary, { indexName(index) });
            Record value = Record::decode(record);
            if (record.failed()) {
                setError(error, record.error());
                return std::nullopt;
            }
            records.push_back(std::move(value));
        }
        return records;
    }

    template<class Record>
    static PlistValue encodeArray(const std::vector<Record>& records)
    {
        PlistArray array;
        for (const auto& record : records)
            array.push_back(record.encoded());
        return array;
    }

    // "Index 3", the coding-path name of an array element.
    static std::string indexName(size_t index);

private:
    static std::optional<PlistArray> rootArray(const Ref<NSData>& data, Ref<NSError>* error);
    static const PlistDictionary* recordAt(const PlistArray& array, size_t index, Ref<NSError>* error);
};

// The decoding error as the decoder reports it (exposed for the record reader).
Ref<NSError> PlistDecodingError(long code, const std::string& kind, const std::vector<std::string>& codingPath, const std::string& detail);
