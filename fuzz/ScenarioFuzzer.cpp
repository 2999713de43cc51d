// The scenario parser on any text: commands or an error line; every command's text tokenises
// back to its own words.
#include <common/Script.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    ParsedScript script = parseScript(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const ScriptCommand& command : script.commands) {
        std::string error;
        auto words = tokenizeScriptLine(command.text(), &error);
        if (!words || words->empty() || (*words)[0] != command.name
            || std::vector<std::string>(words->begin() + 1, words->end()) != command.arguments)
            std::abort();
    }
    return 0;
}
