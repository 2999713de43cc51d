#pragma once
// A property-list value: a dictionary with string keys, an array, a string, an integer
// (64-bit signed, or unsigned above the signed range), a real, a bool, data or a date. Copied
// by value, compared by value.
//
// Typed accessors answer only for their own type: asString() is null for a number, asInteger()
// is empty for a real. The NSNumber-style conversions (boolValue, intValue, integerValue,
// doubleValue) read any number (bool, integer, real) and give 0 / false for everything else.
// Absence is not a value: a missing key or entry is a null pointer or an empty optional.
//
// A default-constructed value is an empty dictionary, the usual top level of a file.
#include <Foundation/NSDate.h>

#include <concepts>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

class PlistValue;
using PlistDictionary = std::map<std::string, PlistValue, std::less<>>;
using PlistArray = std::vector<PlistValue>;
using PlistData = std::vector<std::uint8_t>;

class PlistValue {
public:
    // `unsignedInteger` holds only values above INT64_MAX; every other integer is `integer`.
    enum class Type { dictionary, array, string, integer, real, boolean, data, date, unsignedInteger };

    PlistValue() : m_value(PlistDictionary {}) { }
    PlistValue(PlistDictionary value) : m_value(std::move(value)) { }
    PlistValue(PlistArray value) : m_value(std::move(value)) { }
    PlistValue(std::string value) : m_value(std::move(value)) { }
    PlistValue(std::string_view value) : m_value(std::string(value)) { }
    PlistValue(const char* value) : m_value(std::string(value ? value : "")) { }
    template<std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char>)
    PlistValue(T value) : m_value(static_cast<std::int64_t>(value))
    {
        if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(std::int64_t)) {
            if (value > static_cast<std::uint64_t>(INT64_MAX))
                m_value = static_cast<std::uint64_t>(value);
        }
    }
    PlistValue(double value) : m_value(value) { }
    PlistValue(float value) : m_value(static_cast<double>(value)) { }
    PlistValue(bool value) : m_value(value) { }
    PlistValue(PlistData value) : m_value(std::move(value)) { }
    PlistValue(NSDate value) : m_value(value) { }

    Type type() const { return static_cast<Type>(m_value.index()); }
    bool isDictionary() const { return type() == Type::dictionary; }
    bool isArray() const { return type() == Type::array; }
    bool isString() const { return type() == Type::string; }
    bool isNumber() const { return type() == Type::integer || type() == Type::unsignedInteger || type() == Type::real || type() == Type::boolean; }

    const PlistDictionary* asDictionary() const { return std::get_if<PlistDictionary>(&m_value); }
    PlistDictionary* asDictionary() { return std::get_if<PlistDictionary>(&m_value); }
    const PlistArray* asArray() const { return std::get_if<PlistArray>(&m_value); }
    PlistArray* asArray() { return std::get_if<PlistArray>(&m_value); }
    const std::string* asString() const { return std::get_if<std::string>(&m_value); }
    const PlistData* asData() const { return std::get_if<PlistData>(&m_value); }
    std::optional<std::int64_t> asInteger() const;
    // Any non-negative integer, including those above INT64_MAX.
    std::optional<std::uint64_t> asUnsignedInteger() const;
    // A real, or an integer widened to one.
    std::optional<double> asReal() const;
    std::optional<bool> asBool() const;
    std::optional<NSDate> asDate() const;

    bool boolValue() const;
    std::int32_t intValue() const;
    std::int64_t integerValue() const;
    double doubleValue() const;

    // Dictionary entry, or null (not a dictionary, or no such key).
    const PlistValue* find(std::string_view key) const;
    // Array element, or null (not an array, or out of range).
    const PlistValue* at(size_t index) const;

    friend bool operator==(const PlistValue&, const PlistValue&) = default;

private:
    std::variant<PlistDictionary, PlistArray, std::string, std::int64_t, double, bool, PlistData, NSDate, std::uint64_t> m_value;
};
