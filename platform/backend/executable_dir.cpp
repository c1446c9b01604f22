#include <SDL2/SDL.h>

#include <memory>

#include "platform/backend/backend.h"

namespace sudsy {

std::string ExecutableDirectory() {
    // SDL knows each system's way to ask (no SDL_Init needed).
    const std::unique_ptr<char, decltype(&SDL_free)> base(SDL_GetBasePath(), SDL_free);
    return base ? std::string(base.get()) : std::string();
}

}  // namespace sudsy
