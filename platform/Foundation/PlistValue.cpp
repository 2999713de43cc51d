/*
 * Typed access to a property-list value, held as one alternative of the variant m_value. The as...
 * methods test which alternative is present and give an empty optional for a mismatch, while the
 * ...Value methods convert between number types and fall back to 0 or false. intValue goes through
 * integerValue and doubleValue through asReal, so a change to either reaches both.
 */
#include <Foundation/PlistValue.h>

#include <cmath>
#include <limits>

std::optional<std::int64_t> PlistValue::asInteger() const
{
    if (auto* v = std::get_if<std::int64_t>(&m_value))
        return *v;
    return std::nullopt;
}

std::optional<std::uint64_t> PlistValue::asUnsignedInteger() const
{
    if (auto* v = std::get_if<std::uint64_t>(&m_value))
        return *v;
    // A signed value qualifies when it is not negative: 5 gives 5, -1 gives an empty optional.
    if (auto* v = std::get_if<std::int64_t>(&m_value); v && *v >= 0)
        return static_cast<std::uint64_t>(*v);
    return std::nullopt;
}

std::optional<double> PlistValue::asReal() const
{
    if (auto* v = std::get_if<double>(&m_value))
        return *v;
    if (auto* v = std::get_if<std::int64_t>(&m_value))
        return static_cast<double>(*v);
    // Integers beyond 2^53 may be rounded to the nearest double.
    if (auto* v = std::get_if<std::uint64_t>(&m_value))
        return static_cast<double>(*v);
    return std::nullopt;
}

std::optional<bool> PlistValue::asBool() const
{
    if (auto* v = std::get_if<bool>(&m_value))
        return *v;
    return std::nullopt;
}

std::optional<NSDate> PlistValue::asDate() const
{
    if (auto* v = std::get_if<NSDate>(&m_value))
        return *v;
    return std::nullopt;
}

bool PlistValue::boolValue() const
{
    if (auto* v = std::get_if<bool>(&m_value))
        return *v;
    if (auto* v = std::get_if<std::int64_t>(&m_value))
        return *v != 0;
    // This alternative holds only values above INT64_MAX, so it cannot be zero.
    if (std::holds_alternative<std::uint64_t>(m_value))
        return true;
    if (auto* v = std::get_if<double>(&m_value))
        return *v != 0.0;
    return false;
}

std::int64_t PlistValue::integerValue() const
{
    if (auto* v = std::get_if<std::int64_t>(&m_value))
        return *v;
    // 2^64 - 1 comes out as -1.
    if (auto* v = std::get_if<std::uint64_t>(&m_value))
        return static_cast<std::int64_t>(*v); // the bits, as NSNumber gives them
    if (auto* v = std::get_if<bool>(&m_value))
        return *v ? 1 : 0;
    if (auto* v = std::get_if<double>(&m_value)) {
        // Truncates toward zero like NSNumber; out-of-range and NaN saturate instead of UB.
        if (std::isnan(*v))
            return 0;
        // The limit is 2^63, because INT64_MAX itself has no exact double; a cast from 2^63 upward
        // would be undefined.
        if (*v >= 9.2233720368547758e18)
            return std::numeric_limits<std::int64_t>::max();
        if (*v <= -9.2233720368547758e18)
            return std::numeric_limits<std::int64_t>::min();
        return static_cast<std::int64_t>(*v);
    }
    return 0;
}

std::int32_t PlistValue::intValue() const
{
    // The low 32 bits, as NSNumber's intValue truncates a wider value.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(integerValue())));
}

double PlistValue::doubleValue() const
{
    if (auto real = asReal())
        return *real;
    // asReal leaves bools out, so they are converted here.
    if (auto* v = std::get_if<bool>(&m_value))
        return *v ? 1.0 : 0.0;
    return 0.0;
}

const PlistValue* PlistValue::find(std::string_view key) const
{
    auto* dict = asDictionary();
    if (!dict)
        return nullptr;
    auto it = dict->find(key);
    return it == dict->end() ? nullptr : &it->second;
}

const PlistValue* PlistValue::at(size_t index) const
{
    auto* array = asArray();
    if (!array || index >= array->size())
        return nullptr;
    // The pointer refers into the array, so growing the array can invalidate it.
    return &(*array)[index];
}
