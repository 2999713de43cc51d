/*
 * Reads a property list of preference groups into typed rows, checking each value on the way.
 * Loading is all or nothing: the first fault discards the groups gathered so far and returns a
 * list with just an error text, so callers tell success by an empty error. The helpers report
 * through one shared error string, to which load adds the file's path.
 */
#include <QuorvaneKit/QVPreferenceRows.h>

#include <Foundation/PropertyListFiles.h>

#include <cctype>

namespace QVPreferenceRows {

// Accepts either case, so "ff9500" passes, while "FFF" fails on length and "#FF950" on its first
// character.
bool isHexColour(std::string_view text)
{
    if (text.size() != 6)
        return false;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

namespace {

// Gives null both for an absent key and for a value that is not a string, so readRow reports the
// two alike.
const std::string* stringAt(const PlistValue& dictionary, std::string_view key)
{
    const PlistValue* value = dictionary.find(key);
    return value ? value->asString() : nullptr;
}

// No value is returned in two cases: an absent key leaves the error untouched, while a value of
// the wrong type sets it. The caller must look at the error to tell them apart.
std::optional<std::string> optionalTitle(const PlistValue& dictionary, std::string_view key, std::string& error)
{
    const PlistValue* value = dictionary.find(key);
    if (!value)
        return std::nullopt;
    if (!value->asString()) {
        error = "\"" + std::string(key) + "\" is not a string";
        return std::nullopt;
    }
    return *value->asString();
}

std::optional<QVPreferenceRow> readRow(const PlistValue& entry, std::string& error)
{
    if (!entry.isDictionary()) {
        error = "a row is not a dictionary";
        return std::nullopt;
    }
    QVPreferenceRow row;
    const std::string* type = stringAt(entry, "type");
    const std::string* title = stringAt(entry, "title");
    const std::string* key = stringAt(entry, "key");
    const std::string* domain = stringAt(entry, "domain");
    // An empty title is accepted, but an empty key or domain is not, since they say where the
    // value is stored.
    if (!type || !title || !key || !domain || key->empty() || domain->empty()) {
        error = "a row lacks its type, title, key or domain";
        return std::nullopt;
    }
    row.title = *title;
    row.key = *key;
    row.domain = *domain;
    // Looked up once, then judged by the row's type: a switch needs a real boolean, so the number
    // 1 is refused, and a colour needs six hexadecimal digits.
    const PlistValue* fallback = entry.find("default");
    if (*type == "switch") {
        row.kind = QVPreferenceRow::Kind::switchRow;
        if (!fallback || fallback->type() != PlistValue::Type::boolean) {
            error = "the switch \"" + row.key + "\" has no true or false default";
            return std::nullopt;
        }
        row.defaultBool = fallback->boolValue();
    } else if (*type == "colour") {
        row.kind = QVPreferenceRow::Kind::colourRow;
        if (!fallback || !fallback->asString() || !isHexColour(*fallback->asString())) {
            error = "the colour \"" + row.key + "\" has no six-digit default";
            return std::nullopt;
        }
        row.defaultColour = *fallback->asString();
    } else {
        error = "the row \"" + row.key + "\" has the unknown type \"" + *type + "\"";
        return std::nullopt;
    }
    return row;
}

} // namespace

QVPreferenceList load(std::string_view devicePath)
{
    QVPreferenceList list;
    Ref<NSError> readError;
    auto root = PlistFile::read(devicePath, &readError);
    auto fail = [&](const std::string& reason) {
        // Groups read before the fault are dropped, so a caller never gets part of a page.
        list.groups.clear();
        list.error = reason;
        return list;
    };
    if (!root)
        return fail("cannot read " + std::string(devicePath) + (readError ? ": " + readError->localizedDescription() : ""));
    const PlistValue* groups = root->isDictionary() ? root->find("groups") : nullptr;
    // An empty array passes and gives a list with no groups and no error.
    if (!groups || !groups->asArray())
        return fail(std::string(devicePath) + " has no list of groups");
    std::string error;
    for (const auto& entry : *groups->asArray()) {
        const PlistValue* rows = entry.isDictionary() ? entry.find("rows") : nullptr;
        if (!rows || !rows->asArray())
            return fail(std::string(devicePath) + ": a group has no list of rows");
        QVPreferenceGroup group;
        group.header = optionalTitle(entry, "header", error);
        group.footer = optionalTitle(entry, "footer", error);
        // One check serves both titles, because neither call clears the error; if both are wrong,
        // the footer's message is the one kept.
        if (!error.empty())
            return fail(std::string(devicePath) + ": " + error);
        for (const auto& rowEntry : *rows->asArray()) {
            // The error is still empty here, as any earlier fault has already returned, so a
            // message belongs to this row.
            auto row = readRow(rowEntry, error);
            if (!row)
                return fail(std::string(devicePath) + ": " + error);
            group.rows.push_back(std::move(*row));
        }
        list.groups.push_back(std::move(group));
    }
    return list;
}

} // namespace QVPreferenceRows
