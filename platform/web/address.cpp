// Which addresses may reach the system opener. The opener is itself often a shell script, so
// anything a shell would read specially is refused even though we never start a shell.
#include <cctype>
#include <string>

#include "platform/web/web.h"

namespace sudsy::web {

namespace {

// Only `text` is lowered, so `prefix` must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        // The cast matters because std::tolower is undefined for negative values, which a plain
        // char can hold.
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

std::string At(size_t i) {
    return " at position " + std::to_string(i);
}

bool IsHex(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// The characters an address may carry, less those a shell quotes or substitutes with.
bool AllowedChar(char c) {
    if (std::isalnum(static_cast<unsigned char>(c))) return true;
    return std::string_view("-._~:/?#[]@!&*+,=%").find(c) != std::string_view::npos;
}

// Takes the part between the scheme and the path and returns what is wrong with it, or nullopt if
// it passes.
std::optional<std::string> CheckHost(std::string_view authority) {
    if (authority.empty()) return "no host name";
    if (authority.find('@') != std::string_view::npos) return "user names are not allowed";
    std::string_view host = authority;
    // The first colon splits host from port. "host:80" gives port "80", while "[::1]" gives port
    // ":1]" and fails as a bad port, so bracketed IPv6 hosts do not pass.
    if (const size_t colon = authority.find(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        const std::string_view port = authority.substr(colon + 1);
        if (port.empty() || port.size() > 5) return "bad port";
        for (char c : port)
            if (!std::isdigit(static_cast<unsigned char>(c))) return "bad port";
    }
    if (host.empty()) return "no host name";
    if (host.front() == '-' || host.front() == '.') return "host name starts with '-' or '.'";
    for (char c : host) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.')
            return "host name holds '" + std::string(1, c) + "'";
    }
    return std::nullopt;
}

}  // namespace

// Returns the reason for refusal, or nullopt when the address may open. The character loop runs
// first, so CheckHost sees only printable ASCII and can quote a character in its message.
std::optional<std::string> CheckAddress(std::string_view address) {
    if (address.empty()) return "empty address";
    if (address.size() > kMaxAddressLength)
        return "longer than " + std::to_string(kMaxAddressLength) + " characters";
    for (size_t i = 0; i < address.size(); ++i) {
        const auto c = static_cast<unsigned char>(address[i]);
        if (c < 0x20 || c == 0x7f) return "control character" + At(i);
        if (c == ' ') return "space" + At(i);
        if (c >= 0x80) return "non-ASCII character" + At(i) + " (percent-encode it)";
        // Control, space and non-ASCII bytes have returned above with messages of their own, so
        // the character quoted here is printable.
        if (!AllowedChar(address[i])) return "character '" + std::string(1, c) + "'" + At(i);
        // Two hex digits must follow. In an address of 11 characters, a % at index 9 fails because
        // 9 + 2 >= 11, before anything past the end is read.
        if (c == '%' &&
            (i + 2 >= address.size() || !IsHex(address[i + 1]) || !IsHex(address[i + 2])))
            return "malformed %-escape" + At(i);
    }
    size_t rest = 0;
    if (StartsWithNoCase(address, "https://")) {
        rest = 8;
    } else if (StartsWithNoCase(address, "http://")) {
        rest = 7;
    } else {
        return "only https:// and http:// addresses open";
    }
    const std::string_view afterScheme = address.substr(rest);
    // With no '/', '?' or '#', the search gives npos and substr keeps the whole rest. A bare
    // scheme leaves an empty authority, which CheckHost refuses.
    return CheckHost(afterScheme.substr(0, afterScheme.find_first_of("/?#")));
}

}  // namespace sudsy::web
