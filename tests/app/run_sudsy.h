#pragma once
// Runs the real executable the way a player's shell or CI would.
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace sudsy::app_test {

struct RunResult {
    int code;
    std::string output;
};

// `args` are shell words; stdout and stderr come back together.
inline RunResult Sudsy(const std::string& args, const std::string& prefix = "") {
    const std::string cmd = prefix + "'" + SUDSY_EXE + "' " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    const int status = pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

}  // namespace sudsy::app_test
