/*
 * Fans each log line out to stderr, the live captures, the live watches and the trace, in that
 * order and before Log returns. Captures and watches sit in two linked lists threaded through
 * previous_, newest first: constructors push onto the head, destructors unlink. The lists and the
 * flag carry no lock, so callers must keep logging and listener lifetimes from overlapping across
 * threads.
 */
#include "platform/core/log.h"

#include <cstdio>

#include "platform/core/trace.h"

namespace sudsy {

namespace {
bool g_toStderr = true;
LogCapture* g_capture = nullptr;
LogWatch* g_watch = nullptr;
}  // namespace

void SetLogToStderr(bool on) {
    g_toStderr = on;
}

void Log(std::string_view text) {
    // A string_view need not end in a zero byte, so the precision argument bounds the read.
    if (g_toStderr) std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    for (LogCapture* c = g_capture; c != nullptr; c = c->previous_) c->lines_.emplace_back(text);
    // previous_ is read after the watcher returns, so a watch must outlive its own callback.
    for (LogWatch* w = g_watch; w != nullptr; w = w->previous_) w->watcher_(text);
    trace::Emit("log", [text] { return nlohmann::json{{"text", std::string(text)}}; });
}

LogWatch::LogWatch(std::function<void(std::string_view)> watcher)
    : watcher_(std::move(watcher)), previous_(g_watch) {
    g_watch = this;
}
LogWatch::~LogWatch() {
    // Watches nest like scopes; unlink this one wherever it sits.
    LogWatch** link = &g_watch;
    while (*link != nullptr && *link != this) link = &(*link)->previous_;
    if (*link == this) *link = previous_;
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
