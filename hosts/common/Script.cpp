/*
 * Splits scenario text into commands and turns a command back into text. parseScript cuts the text
 * into lines and gives each to tokenizeScriptLine; the first word becomes the name and the rest
 * the arguments. The first unreadable line stops the parse, and the commands read before it stay
 * in the result beside the error.
 */
#include "Script.h"

std::optional<std::vector<std::string>> tokenizeScriptLine(std::string_view line, std::string* error)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '#')
            break;
        std::string word;
        // A quoted word ends at its closing quote, not at a space: "a"b gives the two words a and
        // b, and "" gives an empty word. A quote inside a bare word is an ordinary character, so
        // a"b stays one word.
        if (c == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char q = line[i++];
                if (q == '"') {
                    closed = true;
                    break;
                }
                if (q == '\\') {
                    // The index is already past the backslash, so this looks at the escaped
                    // character; a backslash that ends the line fails here too.
                    if (i >= line.size() || (line[i] != '"' && line[i] != '\\')) {
                        if (error)
                            *error = "bad escape in a quoted word (only \\\" and \\\\)";
                        return std::nullopt;
                    }
                    q = line[i++];
                }
                word += q;
            }
            if (!closed) {
                if (error)
                    *error = "unterminated quote";
                return std::nullopt;
            }
        } else {
            // A '#' inside a word is part of it ("//UIImageView#count"); only one that starts a
            // word starts a comment, as in a shell.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                word += line[i++];
        }
        words.push_back(std::move(word));
    }
    return words;
}

ParsedScript parseScript(std::string_view text)
{
    ParsedScript script;
    int number = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        ++number;
        std::string error;
        auto words = tokenizeScriptLine(text.substr(start, end - start), &error);
        if (!words) {
            script.error = ScriptError { number, error };
            return script;
        }
        if (!words->empty()) {
            ScriptCommand command;
            command.line = number;
            command.name = (*words)[0];
            command.arguments.assign(words->begin() + 1, words->end());
            script.commands.push_back(std::move(command));
        }
        if (end == text.size())
            break;
        start = end + 1;
    }
    return script;
}

namespace {

std::string quoted(const std::string& word)
{
    // An empty word needs quotes or it would vanish when read back. A word holding # is quoted
    // wherever the # stands, though only a leading one would start a comment.
    bool plain = !word.empty() && word.find_first_of(" \t\r\"#\\") == std::string::npos;
    if (plain)
        return word;
    std::string out = "\"";
    for (char c : word) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

} // namespace

std::string ScriptCommand::text() const
{
    std::string out = quoted(name);
    for (const auto& argument : arguments)
        out += " " + quoted(argument);
    return out;
}

std::string describeScriptError(const std::string& scriptName, const ScriptError& error)
{
    return scriptName + ":" + std::to_string(error.line) + ": " + error.message;
}
