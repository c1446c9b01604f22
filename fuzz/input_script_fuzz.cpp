// Input scripts (the bot's steps): any text must parse to a script or to an error message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/core/log.h"
#include "platform/input/input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        sudsy::SetLogToStderr(false);
        return true;
    }();
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const sudsy::ScriptLoad load = sudsy::ParseInputScript(text, "fuzz.bot.json");
    // Exactly one of the two: a script, or the reason there is none.
    if (load.script.has_value() == !load.error.empty()) std::abort();
    return 0;
}
