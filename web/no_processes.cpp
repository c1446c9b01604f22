// A page or node cannot start programs; this emscripten has no posix_spawnp at all. It fails as it
// would on a system without processes, and the caller says so.
#include <spawn.h>

#include <cerrno>

extern "C" int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*,
                            const posix_spawnattr_t*, char* const[], char* const[]) {
    return ENOSYS;
}
