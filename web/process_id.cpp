// This emscripten's getpid is 42 in every process, so programs that name files after their
// process (the tests' temporary folders) share them when run side by side. Under node it is
// node's own.
#include <emscripten.h>
#include <unistd.h>

extern "C" pid_t getpid(void) {
    return EM_ASM_INT({ return typeof process == 'object' && process.pid ? process.pid : 42; });
}
