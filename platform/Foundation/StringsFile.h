#pragma once
// Localizable.strings tables: the old-style text form
//     /* comment */  "key" = "value";   // comment
// (quoted or bare words, escapes \n \t \r \" \\ \' \Uxxxx, a missing "= value" maps a key to
// itself, optionally wrapped in { }), or a property list whose top level is a dictionary of
// strings. Text may be UTF-8 or UTF-16 with a byte-order mark.
// A syntax error anywhere gives nothing, never a partial table.
#include <Foundation/PlistValue.h>

#include <map>
#include <optional>
#include <string>

using StringsTable = std::map<std::string, std::string, std::less<>>;

std::optional<StringsTable> parseStringsFile(const PlistData& bytes);
