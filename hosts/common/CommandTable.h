#pragma once
// A table of scenario commands: name -> how many words it takes, its usage line and its
// handler. The simulator's driver and the host apps each keep one; a command that arrives
// later (permission, answer, accelerometer, library, fault, menu, alert, swipe-down, type,
// key) is one more add() where its machinery lives.
#include "Script.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct CommandResult {
    bool ok = true;
    std::string message;
    static CommandResult success() { return {}; }
    static CommandResult failure(std::string message) { return { false, std::move(message) }; }
};

template<class Context>
class CommandTable {
public:
    using Arguments = std::vector<std::string>;
    using Handler = std::function<CommandResult(Context&, const Arguments&)>;
    struct Entry {
        std::string usage; // "tap X Y [COUNT]"
        size_t minArguments = 0;
        size_t maxArguments = 0;
        Handler handler;
    };

    // Adding a name again replaces the earlier entry.
    void add(const std::string& name, std::string usage, size_t minArguments, size_t maxArguments, Handler handler)
    {
        m_entries[name] = Entry { std::move(usage), minArguments, maxArguments, std::move(handler) };
    }
    const Entry* find(const std::string& name) const
    {
        auto it = m_entries.find(name);
        return it == m_entries.end() ? nullptr : &it->second;
    }
    bool has(const std::string& name) const { return find(name) != nullptr; }

    // Unknown names and a wrong number of words fail without calling a handler.
    CommandResult run(Context& context, const ScriptCommand& command) const
    {
        const Entry* entry = find(command.name);
        if (!entry)
            return CommandResult::failure("unknown command '" + command.name + "'");
        size_t count = command.arguments.size();
        if (count < entry->minArguments || count > entry->maxArguments)
            return CommandResult::failure("usage: " + entry->usage);
        return entry->handler(context, command.arguments);
    }

private:
    std::map<std::string, Entry> m_entries;
};

// A finite number, or nothing ("12", "-3.5", "1e2"; not "12px", "nan", "").
std::optional<double> parseScriptNumber(const std::string& word);
// The number or a failure message naming the command and what the word should be.
struct NumberArgument {
    std::optional<double> value;
    std::string error;
};
NumberArgument numberArgument(const std::string& command, const std::string& what, const std::string& word);
