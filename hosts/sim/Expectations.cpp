/*
 * Checks the files in a folder, and the photo library's count, against a script of expectations.
 * checkExpectations() parses the script, puts each command's name in front of its arguments and
 * hands these words to the checker for that name, which returns nothing when the expectation holds
 * and a message when it does not. Failures are collected with their line, so one of them does not
 * stop the later checks, but a script that does not parse yields just its parse error. Dump checks
 * get their value from selectJsonPath(), which narrows a parsed document step by step.
 */
#include "Expectations.h"
#include "MovieExpectations.h"
#include "PictureExpectations.h"

#include <common/CommandTable.h>
#include <common/Script.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// An empty file gives an empty string; nullopt means that the file could not be opened.
std::optional<std::string> readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A selector is KEY=VALUE, split at the first '=', or a bare word compared with "class". "UILabel"
// means class=UILabel, and "text=a=b" looks for the text "a=b". An object without the key does not
// match.
bool matchesSelector(const JsonValue& value, const std::string& selector)
{
    auto equals = selector.find('=');
    std::string key = equals == std::string::npos ? "class" : selector.substr(0, equals);
    std::string wanted = equals == std::string::npos ? selector : selector.substr(equals + 1);
    auto* member = value.find(key);
    if (!member)
        return false;
    // Text compares as it is, anything else by its JSON ("cornerRadius=30", "hidden=false").
    return member->asString() ? *member->asString() == wanted : member->write() == wanted;
}

// Depth first, the value itself first, then its members' values and array elements in order.
void collect(const JsonValue& value, const std::string& selector, std::vector<const JsonValue*>& out)
{
    if (value.asObject()) {
        if (matchesSelector(value, selector))
            out.push_back(&value);
        // The search goes on inside a match, so a view nested in another of the same class is
        // found too, after its parent. The collected pointers lead into the searched value and are
        // good only while it stays unchanged.
        for (const auto& [key, member] : *value.asObject())
            collect(member, selector, out);
    } else if (auto* array = value.asArray()) {
        for (const auto& element : *array)
            collect(element, selector, out);
    }
}

std::string brief(const JsonValue& value)
{
    std::string text = value.write();
    return text.size() > 200 ? text.substr(0, 200) + "..." : text;
}


} // namespace

// "/name" takes a member, "/N" an array element, and "//selector" searches everything inside the
// current value. After a selector, "#N" picks a match counted from 0 (the first if left out) and
// "#count" gives their number. "//UILabel#1/text" thus finds the second label, depth first, and
// then its text. On failure the result is nullopt, with the reason in `error` unless that is null.
std::optional<JsonValue> selectJsonPath(const JsonValue& document, const std::string& path, std::string* error)
{
    auto fail = [&](const std::string& message) -> std::optional<JsonValue> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    JsonValue current = document;
    size_t i = 0;
    if (path.empty() || path[0] != '/')
        return fail("a path starts with '/'");
    while (i < path.size()) {
        bool deep = path.compare(i, 2, "//") == 0;
        i += deep ? 2 : 1;
        // A '/' ends the step wherever it stands, so neither a member name nor a selector can
        // contain one.
        size_t end = path.find('/', i);
        std::string step = path.substr(i, end == std::string::npos ? std::string::npos : end - i);
        i = end == std::string::npos ? path.size() : end;
        // A lone or trailing slash ends up here: "/windows/" leaves a second step without text.
        if (step.empty())
            return fail("empty step in '" + path + "'");
        if (deep) {
            std::string selector = step;
            std::string pick;
            if (auto hash = step.find('#'); hash != std::string::npos) {
                selector = step.substr(0, hash);
                pick = step.substr(hash + 1);
            }
            std::vector<const JsonValue*> found;
            collect(current, selector, found);
            // Answered before the index check, so no match gives the number 0 and not a failure.
            if (pick == "count") {
                current = JsonValue(static_cast<unsigned long>(found.size()));
                continue;
            }
            size_t index = 0;
            if (!pick.empty()) {
                auto n = parseScriptNumber(pick);
                // The comparison with the cast value refuses fractions: 1.5 becomes 1, which
                // differs. Negative numbers are refused before the cast.
                if (!n || *n < 0 || *n != static_cast<size_t>(*n))
                    return fail("'#" + pick + "' is neither an index nor #count");
                index = static_cast<size_t>(*n);
            }
            if (index >= found.size())
                return fail("no view matches '" + step + "'");
            // Copy before assigning: the match lives inside `current`.
            JsonValue next = *found[index];
            current = std::move(next);
            continue;
        }
        if (auto* member = current.find(step)) {
            JsonValue next = *member;
            current = std::move(next);
            continue;
        }
        // Member names come first; only then is the step read as an index from 0, so "/windows/0"
        // is the first window. A fraction, a negative number or an index past the end falls
        // through to the failure below.
        if (auto* array = current.asArray()) {
            auto n = parseScriptNumber(step);
            if (n && *n >= 0 && *n == static_cast<size_t>(*n) && static_cast<size_t>(*n) < array->size()) {
                JsonValue next = (*array)[static_cast<size_t>(*n)];
                current = std::move(next);
                continue;
            }
        }
        return fail("nothing at '" + step + "'");
    }
    return current;
}

namespace {

std::optional<std::string> checkDump(const std::vector<std::string>& w, const ExpectationContext& context)
{
    // The words are "dump", FILE, PATH, the comparison and then the value, so a comparison needs
    // at least five and only exists and absent do with four.
    if (w.size() < 4 || (w.size() == 4 && w[3] != "exists" && w[3] != "absent"))
        return "usage: dump FILE PATH ==|!=|contains JSON, or dump FILE PATH exists|absent";
    auto text = readFile(context.folder / w[1]);
    if (!text)
        return "cannot read " + w[1];
    std::string error;
    auto document = JsonValue::parse(*text, &error);
    if (!document)
        return w[1] + " is not JSON: " + error;
    // Finding nothing is not a failure yet, because "absent" asks for just that; `error` keeps the
    // reason for the other cases.
    auto actual = selectJsonPath(*document, w[2], &error);
    const std::string& op = w[3];
    if (op == "exists")
        return actual ? std::nullopt : std::optional<std::string>(w[2] + ": " + error);
    if (op == "absent")
        return actual ? std::optional<std::string>(w[2] + " exists: " + brief(*actual)) : std::nullopt;
    // From here on the path must lead somewhere, even for "!=": a missing value does not count as
    // a different one.
    if (!actual)
        return w[2] + ": " + error;
    // The rest of the line is the value: JSON, or else plain text taken as a string.
    std::string valueText;
    // The words are joined with single spaces, so `== Hello there` expects the string "Hello
    // there", while `== 30` parses as a number and `== true` as a bool.
    for (size_t i = 4; i < w.size(); ++i)
        valueText += (i > 4 ? " " : "") + w[i];
    auto expected = JsonValue::parse(valueText);
    if (!expected)
        expected = JsonValue(valueText);
    const double tolerance = 0.01;
    if (op == "==")
        return actual->equals(*expected, tolerance) ? std::nullopt : std::optional<std::string>(w[2] + ": expected " + brief(*expected) + ", got " + brief(*actual));
    if (op == "!=")
        return !actual->equals(*expected, tolerance) ? std::nullopt : std::optional<std::string>(w[2] + ": expected anything but " + brief(*expected));
    // In an array one whole element must equal the expected value; in a string the expected text
    // may stand anywhere. The string "AB" contains "B", but an array holding only "AB" does not.
    // Other pairs of kinds fail.
    if (op == "contains") {
        if (auto* array = actual->asArray()) {
            for (const auto& element : *array) {
                if (element.equals(*expected, tolerance))
                    return std::nullopt;
            }
        } else if (actual->asString() && expected->asString() && actual->asString()->find(*expected->asString()) != std::string::npos) {
            return std::nullopt;
        }
        return w[2] + ": " + brief(*actual) + " does not contain " + brief(*expected);
    }
    return "unknown comparison '" + op + "'";
}

std::optional<std::string> checkLog(const std::vector<std::string>& w, const ExpectationContext& context)
{
    if (w.size() != 4 || (w[2] != "contains" && w[2] != "lacks"))
        return "usage: log FILE contains|lacks TEXT";
    // An unreadable log fails both forms, so `lacks` cannot pass merely because the file is
    // missing.
    auto text = readFile(context.folder / w[1]);
    if (!text)
        return "cannot read " + w[1];
    // Searched line by line, so a text is not found across a line break.
    std::istringstream lines(*text);
    std::string line;
    bool found = false;
    while (std::getline(lines, line))
        found = found || line.find(w[3]) != std::string::npos;
    if (w[2] == "contains" && !found)
        return w[1] + ": no line contains \"" + w[3] + "\"";
    if (w[2] == "lacks" && found)
        return w[1] + ": a line contains \"" + w[3] + "\"";
    return std::nullopt;
}

std::optional<std::string> checkLibrary(const std::vector<std::string>& w, const ExpectationContext& context)
{
    if (w.size() != 4 || w[1] != "count")
        return "usage: library count ==|!=|<|> N";
    auto wanted = parseScriptNumber(w[3]);
    if (!wanted)
        return "'" + w[3] + "' is not a number";
    // No count means that the library could not be read, which must not pass for a count of 0.
    if (!context.libraryCount)
        return "the photo library cannot be read";
    double have = *context.libraryCount;
    // An unknown comparison gives false here, then gets its own message before `holds` is used.
    bool holds = w[2] == "==" ? have == *wanted : w[2] == "!=" ? have != *wanted : w[2] == "<" ? have < *wanted : w[2] == ">" ? have > *wanted : false;
    if (w[2] != "==" && w[2] != "!=" && w[2] != "<" && w[2] != ">")
        return "unknown comparison '" + w[2] + "'";
    return holds ? std::nullopt : std::optional<std::string>("library count is " + std::to_string(*context.libraryCount) + ", expected " + w[2] + " " + w[3]);
}

std::optional<std::string> checkFile(const std::vector<std::string>& w, const ExpectationContext& context)
{
    if (w.size() != 3 || (w[2] != "exists" && w[2] != "absent"))
        return "usage: file FILE exists|absent";
    std::error_code ec;
    // With an error code, exists() returns false where it would otherwise throw.
    bool exists = std::filesystem::exists(context.folder / w[1], ec);
    if (exists != (w[2] == "exists"))
        return w[1] + (exists ? " exists" : " does not exist");
    return std::nullopt;
}

} // namespace

std::vector<ExpectationFailure> checkExpectations(const std::string& text, const ExpectationContext& context)
{
    std::vector<ExpectationFailure> failures;
    auto script = parseScript(text);
    // Nothing is checked when the script does not parse, not even the commands before the error.
    if (script.error) {
        failures.push_back({ script.error->line, script.error->message });
        return failures;
    }
    if (script.commands.empty())
        failures.push_back({ 0, "no expectations: an expectation file must check something" });
    for (const auto& command : script.commands) {
        // The checkers count from the command's name: w[0] is the name and w[1] the first
        // argument, in the order of their usage texts.
        std::vector<std::string> words { command.name };
        words.insert(words.end(), command.arguments.begin(), command.arguments.end());
        std::optional<std::string> problem;
        if (command.name == "dump")
            problem = checkDump(words, context);
        else if (command.name == "log")
            problem = checkLog(words, context);
        else if (command.name == "library")
            problem = checkLibrary(words, context);
        else if (command.name == "file")
            problem = checkFile(words, context);
        else if (command.name == "movie")
            problem = checkMovie(words, context);
        else if (command.name == "picture")
            problem = checkPicture(words, context);
        else
            problem = "unknown expectation '" + command.name + "'";
        if (problem)
            failures.push_back({ command.line, *problem });
    }
    return failures;
}
