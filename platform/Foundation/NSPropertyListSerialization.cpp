#include <Foundation/NSPropertyListSerialization.h>

#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace {

constexpr int maxDepth = 512;

struct PlistDeleter {
    void operator()(void* node) const { plist_free(node); }
};
using PlistNode = std::unique_ptr<void, PlistDeleter>;

Ref<NSError> corrupt(const char* reason)
{
    return make<NSError>(NSCocoaErrorDomain, NSPropertyListReadCorruptError,
        PlistDictionary { { NSLocalizedDescriptionKey, std::string("The data couldn’t be read because it isn’t in the correct format: ") + reason } });
}

std::optional<PlistValue> fromNode(plist_t node, int depth, const char*& failure)
{
    if (!node) {
        failure = "missing value";
        return std::nullopt;
    }
    if (depth > maxDepth) {
        failure = "nested too deeply";
        return std::nullopt;
    }
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t v = 0;
        plist_get_bool_val(node, &v);
        return PlistValue(v != 0);
    }
    case PLIST_UINT:
    case PLIST_UID: {
        uint64_t v = 0;
        if (plist_get_node_type(node) == PLIST_UID)
            plist_get_uid_val(node, &v);
        else
            plist_get_uint_val(node, &v);
        // libplist keeps signed values as their two's-complement bits.
        return PlistValue(static_cast<std::int64_t>(v));
    }
    case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(node, &v);
        return PlistValue(v);
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        return PlistValue(std::string(text ? text : "", text ? length : 0));
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        auto* begin = reinterpret_cast<const std::uint8_t*>(bytes);
        return PlistValue(bytes ? PlistData(begin, begin + length) : PlistData {});
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        return PlistValue(NSDate { static_cast<double>(sec) + static_cast<double>(usec) / 1e6 });
    }
    case PLIST_ARRAY: {
        PlistArray array;
        uint32_t n = plist_array_get_size(node);
        array.reserve(n);
        for (uint32_t i = 0; i < n; ++i) {
            auto item = fromNode(plist_array_get_item(node, i), depth + 1, failure);
            if (!item)
                return std::nullopt;
            array.push_back(std::move(*item));
        }
        return PlistValue(std::move(array));
    }
    case PLIST_DICT: {
        PlistDictionary dict;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        if (!it) {
            failure = "unreadable dictionary";
            return std::nullopt;
        }
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, it, &key, &value);
            if (!value) {
                std::free(key);
                break;
            }
            std::string k = key ? key : "";
            std::free(key);
            auto item = fromNode(value, depth + 1, failure);
            if (!item) {
                std::free(it);
                return std::nullopt;
            }
            dict.insert_or_assign(std::move(k), std::move(*item));
        }
        std::free(it);
        return PlistValue(std::move(dict));
    }
    default:
        failure = "unsupported value type";
        return std::nullopt;
    }
}

plist_t toNode(const PlistValue& value, bool& invalid)
{
    switch (value.type()) {
    case PlistValue::Type::boolean:
        return plist_new_bool(*value.asBool() ? 1 : 0);
    case PlistValue::Type::integer:
        return plist_new_uint(static_cast<uint64_t>(*value.asInteger()));
    case PlistValue::Type::real:
        return plist_new_real(*value.asReal());
    case PlistValue::Type::string: {
        const std::string& s = *value.asString();
        if (s.find('\0') != std::string::npos)
            invalid = true;
        return plist_new_string(s.c_str());
    }
    case PlistValue::Type::data: {
        const PlistData& d = *value.asData();
        return plist_new_data(reinterpret_cast<const char*>(d.data()), d.size());
    }
    case PlistValue::Type::date: {
        double t = value.asDate()->timeIntervalSinceReferenceDate;
        if (!std::isfinite(t))
            t = 0;
        double whole = std::floor(t);
        whole = std::clamp(whole, double(std::numeric_limits<int32_t>::min()), double(std::numeric_limits<int32_t>::max()));
        int32_t usec = static_cast<int32_t>(std::clamp(std::round((t - whole) * 1e6), 0.0, 999999.0));
        return plist_new_date(static_cast<int32_t>(whole), usec);
    }
    case PlistValue::Type::array: {
        plist_t array = plist_new_array();
        for (auto& item : *value.asArray())
            plist_array_append_item(array, toNode(item, invalid));
        return array;
    }
    case PlistValue::Type::dictionary: {
        plist_t dict = plist_new_dict();
        for (auto& [key, item] : *value.asDictionary()) {
            if (key.find('\0') != std::string::npos)
                invalid = true;
            plist_dict_set_item(dict, key.c_str(), toNode(item, invalid));
        }
        return dict;
    }
    }
    invalid = true;
    return plist_new_dict();
}

} // namespace

std::optional<PlistValue> NSPropertyListSerialization::propertyListWithData(const Ref<NSData>& data, NSPropertyListFormat* format, Ref<NSError>* error)
{
    if (!data) {
        setError(error, corrupt("no data"));
        return std::nullopt;
    }
    return propertyListWithBytes(data->bytes(), data->length(), format, error);
}

std::optional<PlistValue> NSPropertyListSerialization::propertyListWithBytes(const std::uint8_t* bytes, size_t length, NSPropertyListFormat* format, Ref<NSError>* error)
{
    if (!bytes || length == 0) {
        setError(error, corrupt("empty"));
        return std::nullopt;
    }
    if (length > std::numeric_limits<uint32_t>::max()) {
        setError(error, corrupt("too large"));
        return std::nullopt;
    }
    auto* text = reinterpret_cast<const char*>(bytes);
    bool binary = plist_is_binary(text, static_cast<uint32_t>(length));
    plist_t raw = nullptr;
    plist_from_memory(text, static_cast<uint32_t>(length), &raw);
    PlistNode root(raw);
    if (!root) {
        setError(error, corrupt(binary ? "damaged binary property list" : "damaged XML property list"));
        return std::nullopt;
    }
    const char* failure = nullptr;
    auto value = fromNode(root.get(), 0, failure);
    if (!value) {
        setError(error, corrupt(failure ? failure : "unreadable"));
        return std::nullopt;
    }
    if (format)
        *format = binary ? NSPropertyListBinaryFormat_v1_0 : NSPropertyListXMLFormat_v1_0;
    return value;
}

Ref<NSData> NSPropertyListSerialization::dataWithPropertyList(const PlistValue& value, NSPropertyListFormat format, Ref<NSError>* error)
{
    bool invalid = false;
    PlistNode root(toNode(value, invalid));
    if (invalid) {
        setError(error, make<NSError>(NSCocoaErrorDomain, NSPropertyListWriteInvalidError,
            PlistDictionary { { NSLocalizedDescriptionKey, std::string("A string holds a NUL character") } }));
        return nullptr;
    }
    char* out = nullptr;
    uint32_t length = 0;
    if (format == NSPropertyListBinaryFormat_v1_0)
        plist_to_bin(root.get(), &out, &length);
    else
        plist_to_xml(root.get(), &out, &length);
    if (!out) {
        setError(error, make<NSError>(NSCocoaErrorDomain, NSPropertyListWriteInvalidError));
        return nullptr;
    }
    auto data = NSData::dataWithBytes(out, length);
    if (format == NSPropertyListBinaryFormat_v1_0)
        plist_to_bin_free(out);
    else
        plist_to_xml_free(out);
    return data;
}
