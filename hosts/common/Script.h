#pragma once
// The scenario language: one command a line; a `#` that begins a word (outside quotes) starts a
// comment, one inside a word is part of it ("//UIImageView#count"); words are
// separated by spaces or tabs; a word in double quotes may hold spaces, `#` and the escapes
// \" and \\. Blank and comment-only lines are skipped. Line numbers count from 1.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ScriptCommand {
    int line = 0;
    std::string name;
    std::vector<std::string> arguments;
    // The command as one line that tokenises back to the same words (quotes where needed).
    std::string text() const;
};

struct ScriptError {
    int line = 0;
    std::string message;
};

// The words of one line; nothing (with a message) for an unterminated quote or a bad escape.
std::optional<std::vector<std::string>> tokenizeScriptLine(std::string_view line, std::string* error);

struct ParsedScript {
    std::vector<ScriptCommand> commands;
    std::optional<ScriptError> error; // the first line that could not be read
};
ParsedScript parseScript(std::string_view text);

// "line 12: unknown command 'frobnicate'" style messages.
std::string describeScriptError(const std::string& scriptName, const ScriptError& error);
