#pragma once
// NSIndexPath as UIKit uses it: a section and a row (table views) or item (collection views),
// both zero-based. A small value, ordered by section, then row.
#include <compare>
#include <functional>
#include <string>

struct NSIndexPath {
    long section = 0;
    long row = 0;

    static NSIndexPath indexPathForRow(long row, long section) { return { section, row }; }
    static NSIndexPath indexPathForItem(long item, long section) { return { section, item }; }
    long item() const { return row; }

    friend auto operator<=>(const NSIndexPath&, const NSIndexPath&) = default;
    std::string description() const { return "[" + std::to_string(section) + ", " + std::to_string(row) + "]"; }
};

template<> struct std::hash<NSIndexPath> {
    size_t operator()(const NSIndexPath& path) const noexcept
    {
        return std::hash<long>()(path.section) * 1000003u ^ std::hash<long>()(path.row);
    }
};
