#include "platform/core/log.h"

#include <cstdio>

#include "platform/core/trace.h"

namespace sudsy {

namespace {
bool g_toStderr = true;
LogCapture* g_capture = nullptr;
}  // namespace

void SetLogToStderr(bool on) {
    g_toStderr = on;
}

void Log(std::string_view text) {
    if (g_toStderr) std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    for (LogCapture* c = g_capture; c != nullptr; c = c->previous_) c->lines_.emplace_back(text);
    if (trace::Wanted("log")) trace::Emit("log", {{"text", std::string(text)}});
}

LogCapture::LogCapture() : previous_(g_capture) {
    g_capture = this;
}
LogCapture::~LogCapture() {
    // Captures nest like scopes; unlink this one wherever it sits.
    LogCapture** link = &g_capture;
    while (*link != nullptr && *link != this) link = &(*link)->previous_;
    if (*link == this) *link = previous_;
}

bool LogCapture::Contains(std::string_view needle) const {
    return Count(needle) > 0;
}

int LogCapture::Count(std::string_view needle) const {
    int n = 0;
    for (const auto& l : lines_)
        if (l.find(needle) != std::string::npos) ++n;
    return n;
}

}  // namespace sudsy
