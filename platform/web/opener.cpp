/*
 * Opens web addresses outside the game by starting a separate program. OpenUrl checks the address,
 * then by mode either just records it or passes it to the custom launcher or, without one, to
 * Spawn. Mode, opener and launcher are process-wide settings that apply from the next OpenUrl
 * call.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/trace.h"
#include "platform/web/web.h"

extern char** environ;

namespace sudsy::web {

namespace {

Mode g_mode = Mode::Launch;
std::string g_opener = "xdg-open";
// While this is empty, OpenUrl starts g_opener through Spawn.
Launcher g_launcher;
// Children started by Spawn and not yet collected with waitpid.
std::vector<pid_t> g_children;

// A refused address may hold anything: keep the log line one short, readable line.
std::string Printable(std::string_view text) {
    constexpr size_t kShown = 120;
    std::string out;
    for (size_t i = 0; i < text.size() && i < kShown; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The backslash is escaped too, so a "\x0a" in the log stands for a real newline byte and
        // not for those four characters typed in the address.
        if (c < 0x20 || c >= 0x7f || c == '\\') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (text.size() > kShown) out += "... (" + std::to_string(text.size()) + " characters)";
    return out;
}

void ReapFinished() {
    // With WNOHANG, waitpid returns 0 while the child still runs. A pid (finished) or -1 (nothing
    // to wait for) drops the entry.
    std::erase_if(g_children, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

}  // namespace

void SetMode(Mode mode) {
    g_mode = mode;
}
Mode mode() {
    return g_mode;
}
void SetOpener(std::string program) {
    g_opener = std::move(program);
}
void SetLauncher(Launcher launcher) {
    g_launcher = std::move(launcher);
}

std::optional<int> Spawn(const std::string& program, const std::string& argument) {
    ReapFinished();
    posix_spawn_file_actions_t files;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&files);
    posix_spawnattr_init(&attr);
    // The opener reads nothing of ours, and outlives the game in a session of its own.
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    sigset_t none;
    sigemptyset(&none);
    // The child would otherwise inherit the signals blocked in the calling thread. The mask only
    // takes effect with the SETSIGMASK flag below.
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);

    std::string prog = program;
    std::string arg = argument;
    // argv needs writable char pointers, hence the copies. The address travels as a single
    // argument, so nothing splits it into words.
    char* argv[] = {prog.data(), arg.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp searches PATH and returns the error number itself, so `err` and not errno goes
    // to strerror.
    const int err = posix_spawnp(&pid, prog.c_str(), &files, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&files);
    if (err != 0) {
        Log("web: could not start " + program + ": " + std::strerror(err));
        return std::nullopt;
    }
    g_children.push_back(pid);
    return pid;
}

bool OpenUrl(std::string_view address) {
    if (const auto why = CheckAddress(address)) {
        Log("web: refused address \"" + Printable(address) + "\": " + *why);
        return false;
    }
    const std::string url(address);
    // Record mode comes after the check, so a refused address fails here as it does in Launch
    // mode. An accepted one counts as success though nothing starts.
    if (g_mode == Mode::Record) {
        trace::Emit("url", {{"url", url}, {"started", false}});
        return true;
    }
    const bool started = g_launcher ? g_launcher(url) : Spawn(g_opener, url).has_value();
    trace::Emit("url", {{"url", url}, {"started", started}});
    return started;
}

}  // namespace sudsy::web
