/*
 * Turns a property list whose root is an array of dictionaries into records, and words each
 * failure with the place where it happened. Control starts in rootArray, which yields the array;
 * recordAt then checks one element at a time, and a PlistKeyedRecord over that dictionary serves
 * the record's own reads by key. Problems with the data, the root or an element go straight to the
 * caller's error, while those inside a record wait in m_error until the decoding loop asks
 * failed().
 */
#include <Foundation/PropertyListDecoder.h>

#include <Foundation/NSPropertyListSerialization.h>

namespace {

// Booleans and all numeric kinds read as "a number", so a message cannot tell true from 1.
const char* typeName(const PlistValue& value)
{
    switch (value.type()) {
    case PlistValue::Type::dictionary: return "a dictionary";
    case PlistValue::Type::array: return "an array";
    case PlistValue::Type::string: return "a string";
    case PlistValue::Type::integer:
    case PlistValue::Type::unsignedInteger:
    case PlistValue::Type::real:
    case PlistValue::Type::boolean: return "a number";
    case PlistValue::Type::data: return "data";
    case PlistValue::Type::date: return "a date";
    }
    return "a value";
}

// The path {"Index 1", "Title"} gives "Index 1 / Title"; an empty path stands for the root.
std::string joined(const std::vector<std::string>& path)
{
    std::string text;
    for (const auto& part : path)
        text += (text.empty() ? "" : " / ") + part;
    return text.empty() ? "the top level" : text;
}

} // namespace

Ref<NSError> PlistDecodingError(long code, const std::string& kind, const std::vector<std::string>& codingPath, const std::string& detail)
{
    std::string description = kind + " at " + joined(codingPath) + ": " + detail;
    return NSError::errorWithDomain(NSCocoaErrorDomain, code, { { NSLocalizedDescriptionKey, description } });
}

// The dictionary is held by reference, so it has to outlive this record.
PlistKeyedRecord::PlistKeyedRecord(const PlistDictionary& dictionary, std::vector<std::string> codingPath)
    : m_dictionary(dictionary)
    , m_codingPath(std::move(codingPath))
{
}

void PlistKeyedRecord::fail(long code, const std::string& kind, std::vector<std::string> path, const std::string& detail)
{
    if (!m_error)
        m_error = PlistDecodingError(code, kind, path, detail);
}

// Null means either an earlier failure or a missing key, and callers treat both alike by returning
// an empty value. The pointer leads into the caller's dictionary. A missing key is reported at the
// path of the record, with the key named only in the detail.
const PlistValue* PlistKeyedRecord::require(std::string_view key)
{
    if (m_error)
        return nullptr;
    auto it = m_dictionary.find(key);
    if (it == m_dictionary.end()) {
        fail(NSCoderValueNotFoundError, "keyNotFound", m_codingPath, "No value associated with key \"" + std::string(key) + "\".");
        return nullptr;
    }
    return &it->second;
}

std::string PlistKeyedRecord::decodeString(std::string_view key)
{
    auto* value = require(key);
    if (!value)
        return {};
    if (auto* text = value->asString())
        return *text;
    auto path = m_codingPath;
    path.emplace_back(key);
    fail(NSCoderReadCorruptError, "typeMismatch", std::move(path), std::string("Expected a string but found ") + typeName(*value) + " instead.");
    return {};
}

std::vector<std::string> PlistKeyedRecord::decodeStringArray(std::string_view key)
{
    auto* value = require(key);
    if (!value)
        return {};
    auto path = m_codingPath;
    path.emplace_back(key);
    auto* array = value->asArray();
    if (!array) {
        fail(NSCoderReadCorruptError, "typeMismatch", std::move(path), std::string("Expected an array but found ") + typeName(*value) + " instead.");
        return {};
    }
    std::vector<std::string> strings;
    strings.reserve(array->size());
    for (size_t index = 0; index < array->size(); ++index) {
        auto* text = (*array)[index].asString();
        if (!text) {
            // The element extends the key's path, so a bad second string under "Tags" in the first
            // record reads "Index 0 / Tags / Index 1". Strings gathered so far are dropped.
            path.push_back(PropertyListDecoder::indexName(index));
            fail(NSCoderReadCorruptError, "typeMismatch", std::move(path), std::string("Expected a string but found ") + typeName((*array)[index]) + " instead.");
            return {};
        }
        strings.push_back(*text);
    }
    return strings;
}

std::string PropertyListDecoder::indexName(size_t index)
{
    return "Index " + std::to_string(index);
}

std::optional<PlistArray> PropertyListDecoder::rootArray(const Ref<NSData>& data, Ref<NSError>* error)
{
    if (!data) {
        setError(error, PlistDecodingError(NSCoderReadCorruptError, "dataCorrupted", {}, "There is no data to decode."));
        return std::nullopt;
    }
    // Kept apart from the caller's error so that its text can be folded into the decoder's own
    // message.
    Ref<NSError> readError;
    auto root = NSPropertyListSerialization::propertyListWithData(data, nullptr, &readError);
    if (!root) {
        std::string reason = readError ? readError->localizedDescription() : "not a property list";
        setError(error, PlistDecodingError(NSCoderReadCorruptError, "dataCorrupted", {}, "The given data was not a valid property list (" + reason + ")."));
        return std::nullopt;
    }
    auto* array = root->asArray();
    if (!array) {
        setError(error, PlistDecodingError(NSCoderReadCorruptError, "typeMismatch", {}, std::string("Expected an array but found ") + typeName(*root) + " instead."));
        return std::nullopt;
    }
    return std::move(*array);
}

// The index is not range-checked here. The result points into the array and lasts only as long as
// it does.
const PlistDictionary* PropertyListDecoder::recordAt(const PlistArray& array, size_t index, Ref<NSError>* error)
{
    if (auto* dictionary = array[index].asDictionary())
        return dictionary;
    setError(error, PlistDecodingError(NSCoderReadCorruptError, "typeMismatch", { indexName(index) },
                        std::string("Expected a dictionary but found ") + typeName(array[index]) + " instead."));
    return nullptr;
}
