#pragma once
// The rows of a list page, read from the bundle's property list ("PrimarySetting.plist"):
//
//   <dict>
//     <key>groups</key>
//     <array>
//       <dict>
//         <key>header</key> <string>Camera</string>        (optional)
//         <key>footer</key> <string>...</string>           (optional)
//         <key>rows</key>
//         <array>
//           <dict> type "switch", title, key, default (bool), domain </dict>
//           <dict> type "colour", title, key, default ("RRGGBB"), domain </dict>
//         </array>
//       </dict>
//     </array>
//   </dict>
//
// All or nothing: a missing or unreadable file, or any entry of the wrong shape (an unknown
// type, a missing key or domain, a default of the wrong kind, a colour default that is not six
// hexadecimal digits) gives no groups and the reason, one line for the page to print.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct QVPreferenceRow {
    enum class Kind { switchRow, colourRow };
    Kind kind = Kind::switchRow;
    std::string title;
    std::string key;
    std::string domain;
    bool defaultBool = false;
    std::string defaultColour; // "RRGGBB"
};

struct QVPreferenceGroup {
    std::optional<std::string> header;
    std::optional<std::string> footer;
    std::vector<QVPreferenceRow> rows;
};

struct QVPreferenceList {
    std::vector<QVPreferenceGroup> groups;
    std::optional<std::string> error; // set when the file could not be used
};

namespace QVPreferenceRows {

QVPreferenceList load(std::string_view devicePath);
bool isHexColour(std::string_view text);

} // namespace QVPreferenceRows
