#pragma once
// Expectation files: what a scenario must have left behind, checked after it ran. One
// expectation a line, `#` comments, words as in scenarios (quotes for text with spaces):
//
//   dump FILE PATH == JSON      a value of a view-tree dump (numbers equal within 0.01)
//   dump FILE PATH != JSON
//   dump FILE PATH contains JSON   an array holding the value, or a string holding the text
//   dump FILE PATH exists | absent
//   log FILE contains "text"    a printed line holding the text (lacks: none does)
//   log FILE lacks "text"
//   library count == N          how many items the device's photo library holds (also != < >)
//   file FILE exists | absent
//   movie MOVIE KEY OP NUMBER [within T]   a recorded movie's timing (MovieExpectations.h)
//   picture FILE size|pixel|at|duration|streams ...   what a photo or movie shows
//                               (PictureExpectations.h)
//
// JSON is the rest of the line (spaces allowed: [305, 676, 60, 60]); text that is not JSON is
// taken as a string, so == "TavikCameraViewController" and == TavikCameraViewController agree.
//
// PATH walks the JSON from its top: "/key" takes a member, "/N" an array element, and
// "//CLASS" (or "//key=value") the first view at or below the current one, depth first through
// "subviews" and the members' arrays, whose "class" is CLASS (whose member key is the string
// value). "//CLASS#N" takes the N-th such view (from 0), "//CLASS#count" how many there are.
// FILE paths are relative to the folder the scenario ran in.
#include <common/Json.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct ExpectationFailure {
    int line = 0;
    std::string message;
};

struct ExpectationContext {
    std::filesystem::path folder;              // where the scenario's files are
    std::optional<int> libraryCount;           // nothing when the library cannot be read
    std::vector<std::filesystem::path> libraryFiles; // the library's items' files, in listing order
};

// Every failing line, in order (empty: all held). A line that cannot be read is a failure too.
std::vector<ExpectationFailure> checkExpectations(const std::string& text, const ExpectationContext& context);

// PATH applied to a document; nothing when it leads nowhere.
std::optional<JsonValue> selectJsonPath(const JsonValue& document, const std::string& path, std::string* error);
