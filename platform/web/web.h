#pragma once
// Opening web addresses in the system's browser, and the game's web links (privacy policy,
// promotion store pages), which are settings, not code.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sudsy::web {

inline constexpr size_t kMaxAddressLength = 2048;

// Why the address may not be opened, or nothing when it may. Only http:// and https://
// addresses to a plain host name pass; control characters, spaces, non-ASCII, the shell's
// quoting and substitution characters and malformed escapes do not. `&` stays allowed: it
// separates query fields and never meets a shell here.
std::optional<std::string> CheckAddress(std::string_view address);

// Launch starts the system opener; Record (headless runs) only writes the `url` trace event.
enum class Mode { Launch, Record };
void SetMode(Mode mode);
Mode mode();

// Opens the address if CheckAddress passes it; a refusal is logged with the reason. Returns
// whether it was recorded or the opener started.
bool OpenUrl(std::string_view address);

// The program Launch mode starts (looked up in PATH), "xdg-open" unless set.
void SetOpener(std::string program);

// Replaces how Launch mode starts the opener (tests watch it this way); empty restores the
// system opener.
using Launcher = std::function<bool(const std::string& address)>;
void SetLauncher(Launcher launcher);

// Starts `program` with `argument` as its only argument: no shell, no waiting. Returns its
// process id, or nothing (logged) when it could not start. Finished ones are reaped on the
// next call.
std::optional<int> Spawn(const std::string& program, const std::string& argument);

struct Promotion {
    std::string android;
    std::string ios;  // kept for the other phone platform; may be empty
};

struct Links {
    std::string privacyPolicy;
    // One store page per cross-promotion picture, in the pictures' order.
    std::vector<Promotion> promotions;

    static Links Defaults();
};

struct LinksLoad {
    Links links;
    // Empty when the file was read; otherwise names the file and what is wrong (the links
    // are then the defaults). A missing file is not an error, only a log line.
    std::string error;
    bool fromFile = false;
};

// Reads settings/links.json (JSON with comments); every address must pass CheckAddress.
LinksLoad LoadLinks(const std::string& path);

inline constexpr const char* kLinksFile = "settings/links.json";

}  // namespace sudsy::web
