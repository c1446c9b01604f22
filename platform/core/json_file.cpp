#include "platform/core/json_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/core/retry.h"

namespace sudsy {

namespace {

struct TooDeep {};

FileRead Failed(int error, const std::string& problem) {
    FileRead r;
    r.error = error;
    r.problem = problem;
    return r;
}

}  // namespace

std::string ByteSizeText(std::size_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MB";
    return std::to_string(bytes) + " bytes";
}

FileRead ReadRegularFile(const std::string& path, std::size_t maxBytes) {
    // Non-blocking, so that a pipe with no writer cannot hold the open forever.
    const int fd = RetryOnSignal(
        [&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY); });
    if (fd < 0) return Failed(errno, std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return Failed(error, std::strerror(error));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return Failed(0, "not a regular file (a folder, device or pipe)");
    }
    const std::string tooLarge = "larger than " + ByteSizeText(maxBytes);
    if (static_cast<std::size_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return Failed(0, tooLarge);
    }
    FileRead r;
    r.bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buf[16384];
    for (;;) {
        const ssize_t n = RetryOnSignal([&] { return ::read(fd, buf, sizeof buf); });
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return Failed(error, std::strerror(error));
        }
        if (n == 0) break;
        // The file may grow while it is read.
        if (r.bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
            ::close(fd);
            return Failed(0, tooLarge);
        }
        r.bytes.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return r;
}

JsonParse ParseJsonText(std::string_view text, bool comments) {
    using Json = nlohmann::json;
    // The parser itself keeps its own stack, but everything after it (dumps in messages,
    // builders) recurses, so the depth is refused while parsing.
    const Json::parser_callback_t limit = [](int depth, Json::parse_event_t event, Json&) {
        if ((event == Json::parse_event_t::object_start ||
             event == Json::parse_event_t::array_start) &&
            depth >= kMaxJsonNesting)
            throw TooDeep{};
        return true;
    };
    JsonParse out;
    try {
        out.value = Json::parse(text, limit, true, comments);
    } catch (const TooDeep&) {
        out.value = nullptr;
        out.problem = "lists and objects nested more than " + std::to_string(kMaxJsonNesting) +
                      " deep (the limit of every file of the game)";
    } catch (const Json::exception& e) {
        // Not only parse_error: a number too large for a double throws out_of_range. Keep
        // "parse error at line L, column C: ..." and drop the library's id prefix.
        std::string what = e.what();
        if (const auto cut = what.find("] "); cut != std::string::npos) what.erase(0, cut + 2);
        out.value = nullptr;
        out.problem = "not valid JSON: " + what;
    }
    return out;
}

}  // namespace sudsy
