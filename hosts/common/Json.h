#pragma once
// A small JSON value for the simulator's files (view-tree dumps, expectations, library
// listings): null, bool, number (double), string, array, object. Objects keep their keys in
// insertion order, so a dump reads in the order it was built.
//
// write() gives compact JSON with ", " and ": " separators on one line; numbers are written
// with up to 6 significant decimals and without a trailing ".0" for integral values.
// parse() accepts standard JSON (UTF-8, \u escapes in the Basic Multilingual Plane and
// surrogate pairs) and answers nothing, with a message, for anything else.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

class JsonValue {
public:
    using Array = std::vector<JsonValue>;
    using Object = std::vector<std::pair<std::string, JsonValue>>;

    JsonValue() = default; // null
    JsonValue(std::nullptr_t) { }
    JsonValue(bool value) : m_value(value) { }
    JsonValue(double value) : m_value(value) { }
    JsonValue(int value) : m_value(static_cast<double>(value)) { }
    JsonValue(long value) : m_value(static_cast<double>(value)) { }
    JsonValue(unsigned long value) : m_value(static_cast<double>(value)) { }
    JsonValue(std::string value) : m_value(std::move(value)) { }
    JsonValue(const char* value) : m_value(std::string(value)) { }
    JsonValue(Array value) : m_value(std::move(value)) { }
    JsonValue(Object value) : m_value(std::move(value)) { }

    bool isNull() const { return std::holds_alternative<std::monostate>(m_value); }
    const bool* asBool() const { return std::get_if<bool>(&m_value); }
    const double* asNumber() const { return std::get_if<double>(&m_value); }
    const std::string* asString() const { return std::get_if<std::string>(&m_value); }
    const Array* asArray() const { return std::get_if<Array>(&m_value); }
    Array* asArray() { return std::get_if<Array>(&m_value); }
    const Object* asObject() const { return std::get_if<Object>(&m_value); }
    Object* asObject() { return std::get_if<Object>(&m_value); }

    // Object member, or null when this is no object or has no such key.
    const JsonValue* find(std::string_view key) const;
    // Sets (or adds at the end) an object member; this must be an object.
    void set(std::string key, JsonValue value);

    std::string write() const;
    static std::optional<JsonValue> parse(std::string_view text, std::string* error = nullptr);

    // Structural equality; numbers equal within `tolerance`.
    bool equals(const JsonValue& other, double tolerance = 1e-6) const;

private:
    std::variant<std::monostate, bool, double, std::string, Array, Object> m_value;
};
