#pragma once
// The keys of the device window, in one table: what WindowInput does with them and what the
// help overlay (F1) lists.
#include <string>
#include <vector>

namespace WindowKeys {

struct Binding {
    std::string keys;    // as written on the keyboard: "F1", "Ctrl + drag"
    std::string meaning; // "this help"
};

const std::vector<Binding>& all();

} // namespace WindowKeys
