/*
 * Reads a JSON report into a list of results and looks one up by benchmark name. A small
 * recursive-descent parser first builds the whole document as a tree of Value nodes.
 * parseBenchmarkReport then walks the "benchmarks" array and copies out names, numbers, errors and
 * aggregate labels, so its results hold no pointers into the tree. A syntax error is passed up as
 * nullopt, without a partial result. findBenchmark returns a pointer into the list it is given, so
 * that list must outlive the pointer.
 */
#include "BenchmarkResults.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <variant>

namespace ratios {

namespace {

// Just enough JSON for a benchmark report: objects, arrays, strings, numbers (with the NaN and
// Infinity words the reporter may write), true, false and null.
struct Value;
using Object = std::vector<std::pair<std::string, Value>>;
using Array = std::vector<Value>;
// Arrays and objects sit behind shared_ptr because they are vectors of this type, which is still
// incomplete here. Copying a Value therefore shares its children instead of cloning them.
struct Value {
    std::variant<std::nullptr_t, bool, double, std::string, std::shared_ptr<Array>, std::shared_ptr<Object>> data;

    // Null for a value that is not an object as well as for an absent key, so callers need not
    // check the kind first. Of duplicate keys the first is found.
    const Value* member(const std::string& key) const
    {
        if (auto object = std::get_if<std::shared_ptr<Object>>(&data))
            for (const auto& [name, value] : **object)
                if (name == key)
                    return &value;
        return nullptr;
    }
};

// Keeps a reference to the text, which must outlive the parser. m_at only moves forward and is not
// put back on failure, so a parser serves for one document() call.
class Parser {
public:
    explicit Parser(const std::string& text) : m_text(text) { }

    std::optional<Value> document()
    {
        auto value = parseValue(0);
        skipSpace();
        // Anything but space after the value refuses the text: "{} x" stops with m_at at 3 of 4.
        if (!value || m_at != m_text.size())
            return std::nullopt;
        return value;
    }

private:
    // Bounds the recursion, and so the stack a deeply nested text can use. The outermost value has
    // depth 0, so depth 64 is still read and 65 is refused.
    static constexpr int deepest = 64;

    void skipSpace()
    {
        while (m_at < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_at])))
            ++m_at;
    }

    // Skips space before looking for c, and that space stays consumed even when c is not there.
    bool take(char c)
    {
        skipSpace();
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }

    bool takeWord(const char* word)
    {
        const std::string w(word);
        // compare clips at the end of the text, so a shorter remainder is just unequal. It would
        // throw for m_at past the end, which parseValue rules out before calling.
        if (m_text.compare(m_at, w.size(), w) != 0)
            return false;
        m_at += w.size();
        return true;
    }

    std::optional<Value> parseValue(int depth)
    {
        if (depth > deepest)
            return std::nullopt;
        skipSpace();
        if (m_at >= m_text.size())
            return std::nullopt;
        const char c = m_text[m_at];
        if (c == '{')
            return parseObject(depth);
        if (c == '[')
            return parseArray(depth);
        if (c == '"') {
            auto s = parseString();
            return s ? std::optional<Value>(Value { *s }) : std::nullopt;
        }
        if (takeWord("true"))
            return Value { true };
        if (takeWord("false"))
            return Value { false };
        if (takeWord("null"))
            return Value { nullptr };
        if (takeWord("NaN") || takeWord("nan"))
            return Value { std::nan("") };
        if (takeWord("Infinity") || takeWord("inf"))
            return Value { HUGE_VAL };
        if (takeWord("-Infinity") || takeWord("-inf"))
            return Value { -HUGE_VAL };
        return parseNumber();
    }

    std::optional<Value> parseNumber()
    {
        const char* start = m_text.c_str() + m_at;
        char* end = nullptr;
        // strtod relies on the terminator c_str() provides, and end tells how much it read: for
        // "12.5," m_at moves by 4, onto the comma.
        const double number = std::strtod(start, &end);
        // Nothing read means no number here. An unknown word, or a bracket where a value should
        // be, is refused at this point.
        if (end == start)
            return std::nullopt;
        m_at += static_cast<std::size_t>(end - start);
        return Value { number };
    }

    std::optional<std::string> parseString()
    {
        if (!take('"'))
            return std::nullopt;
        std::string out;
        while (m_at < m_text.size()) {
            const char c = m_text[m_at++];
            if (c == '"')
                return out;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_at >= m_text.size())
                return std::nullopt;
            const char e = m_text[m_at++];
            switch (e) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'u': {
                // Names and messages are ASCII in practice; anything else is kept as a mark.
                if (m_at + 4 > m_text.size())
                    return std::nullopt;
                const long code = std::strtol(m_text.substr(m_at, 4).c_str(), nullptr, 16);
                out += code < 0x80 ? static_cast<char>(code) : '?';
                m_at += 4;
                break;
            }
            default: out += e; break;
            }
        }
        // The text ended before the closing quote.
        return std::nullopt;
    }

    std::optional<Value> parseArray(int depth)
    {
        // parseValue only looked at the bracket, so it is consumed here. The empty array is
        // handled before the loop, because the loop demands an item after each comma: "[1,]" is
        // refused.
        take('[');
        auto array = std::make_shared<Array>();
        if (take(']'))
            return Value { array };
        do {
            auto item = parseValue(depth + 1);
            if (!item)
                return std::nullopt;
            array->push_back(std::move(*item));
        } while (take(','));
        if (!take(']'))
            return std::nullopt;
        return Value { array };
    }

    std::optional<Value> parseObject(int depth)
    {
        take('{');
        auto object = std::make_shared<Object>();
        if (take('}'))
            return Value { object };
        do {
            skipSpace();
            auto key = parseString();
            if (!key || !take(':'))
                return std::nullopt;
            auto item = parseValue(depth + 1);
            if (!item)
                return std::nullopt;
            object->emplace_back(std::move(*key), std::move(*item));
        } while (take(','));
        if (!take('}'))
            return std::nullopt;
        return Value { object };
    }

    const std::string& m_text;
    std::size_t m_at = 0;
};

// Passes null through, so an absent member and one that is not a string look the same to the
// caller.
const std::string* stringOf(const Value* value)
{
    return value ? std::get_if<std::string>(&value->data) : nullptr;
}

std::string baseName(const std::string& name)
{
    // Without a slash find gives npos and the whole name is kept; "Name/60/manual_time" gives
    // "Name".
    return name.substr(0, name.find('/'));
}

} // namespace

std::optional<std::vector<BenchmarkResult>> parseBenchmarkReport(const std::string& json)
{
    auto document = Parser(json).document();
    if (!document)
        return std::nullopt;
    const Value* list = document->member("benchmarks");
    auto array = list ? std::get_if<std::shared_ptr<Array>>(&list->data) : nullptr;
    if (!array)
        return std::nullopt;
    std::vector<BenchmarkResult> results;
    for (const Value& entry : **array) {
        auto object = std::get_if<std::shared_ptr<Object>>(&entry.data);
        const std::string* name = stringOf(entry.member("name"));
        // One entry that is no object or has no name refuses the whole report, not just that
        // entry.
        if (!object || !name)
            return std::nullopt;
        BenchmarkResult result;
        result.name = *name;
        // Numeric fields are taken whatever their key, which is how user counters get in. A
        // repeated key keeps its last number.
        for (const auto& [key, value] : **object)
            if (auto number = std::get_if<double>(&value.data))
                result.numbers[key] = *number;
        const Value* failed = entry.member("error_occurred");
        if (failed && std::get_if<bool>(&failed->data) && std::get<bool>(failed->data)) {
            const std::string* message = stringOf(entry.member("error_message"));
            result.error = message ? *message : std::string("failed");
        }
        // Google Benchmark adds the aggregate to the name of a summary, as in "Name_median".
        // Taking run_name instead lets findBenchmark match it like a plain run.
        if (const std::string* type = stringOf(entry.member("run_type")); type && *type == "aggregate") {
            const std::string* run = stringOf(entry.member("run_name"));
            const std::string* aggregate = stringOf(entry.member("aggregate_name"));
            result.name = run ? *run : *name;
            result.aggregate = aggregate ? *aggregate : std::string("aggregate");
        }
        results.push_back(std::move(result));
    }
    return results;
}

const BenchmarkResult* findBenchmark(const std::vector<BenchmarkResult>& results, const std::string& name)
{
    const BenchmarkResult* only = nullptr;
    for (const BenchmarkResult& result : results) {
        if (baseName(result.name) != name)
            continue;
        // A median ends the search even if plain runs came before it. Other summaries are passed
        // over, so a report with only a mean for this name yields null.
        if (!result.aggregate.empty()) {
            if (result.aggregate == "median")
                return &result;
            continue;
        }
        // Without a median the first plain run is used.
        if (!only)
            only = &result;
    }
    return only;
}

} // namespace ratios
