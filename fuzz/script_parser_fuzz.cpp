// Driver scripts: any text parses into commands or into one error naming a
// line of the text; nothing may crash.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    apps::Script script;
    apps::ScriptError error;
    const bool ok = apps::parseScript(text, script, error, {{"shot", true}, {"mark", false}});
    std::size_t lines = 1;
    for (char c : text) lines += c == '\n' ? 1 : 0;
    if (ok) {
        int previous = 0;
        for (const apps::Command& c : script.commands) {
            // Commands come in the order of their lines, one line at most each.
            if (c.line <= previous || static_cast<std::size_t>(c.line) > lines) __builtin_trap();
            previous = c.line;
        }
    } else if (error.line < 1 || static_cast<std::size_t>(error.line) > lines || error.message.empty() ||
               !script.commands.empty()) {
        __builtin_trap();
    }
    return 0;
}
