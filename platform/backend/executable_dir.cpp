#include <SDL2/SDL.h>

#include <memory>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/backend/backend.h"

namespace sudsy {

std::string ExecutableDirectory() {
#ifdef __EMSCRIPTEN__
    // Under node the program is the script node runs; a page has no folder of its own.
    char dir[4096];
    const int found = EM_ASM_INT(
        {
            if (typeof process != 'object' || !process.argv || !process.argv[1]) return 0;
            var script = require('fs').realpathSync(process.argv[1]);
            stringToUTF8(require('path').dirname(script) + '/', $0, $1);
            return 1;
        },
        dir, sizeof dir);
    if (found) return dir;
#endif
    // SDL knows each system's way to ask (no SDL_Init needed).
    const std::unique_ptr<char, decltype(&SDL_free)> base(SDL_GetBasePath(), SDL_free);
    return base ? std::string(base.get()) : std::string();
}

}  // namespace sudsy
