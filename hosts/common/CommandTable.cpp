/*
 * Turns a script word into a finite number, and a word that is not one into a failure text that
 * names the command and the argument.
 */
#include "CommandTable.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

std::optional<double> parseScriptNumber(const std::string& word)
{
    // strtod would skip leading spaces; a word has none.
    if (word.empty() || std::isspace(static_cast<unsigned char>(word[0])))
        return std::nullopt;
    // strtod sets errno only on a range error and never clears it, so an older ERANGE would reject
    // a good word.
    errno = 0;
    char* end = nullptr;
    double value = std::strtod(word.c_str(), &end);
    // "12px" stops at the p, short of the end; "nan" is read whole but is not finite.
    if (errno == ERANGE || end != word.c_str() + word.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

NumberArgument numberArgument(const std::string& command, const std::string& what, const std::string& word)
{
    if (auto value = parseScriptNumber(word))
        return { value, {} };
    return { std::nullopt, command + ": " + what + " must be a number, not '" + word + "'" };
}
