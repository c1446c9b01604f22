// The saved-preferences file. Each input is tried three ways: as the whole file bytes, as a
// payload behind a valid header (random bytes rarely pass the checksum, so this is what reaches
// the JSON reader), and as the file a store opens through an in-memory file layer. Whatever
// decodes must encode and decode back to the same values, and stop decoding once damaged.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/core/log.h"
#include "platform/prefs/file_system.h"
#include "platform/prefs/prefs.h"
#include "platform/prefs/prefs_format.h"

namespace {

using sudsy::prefs::FileStatus;

// Every operation works; enough for the store to open, move a damaged file aside and write.
class MemoryFiles final : public sudsy::prefs::FileSystem {
public:
    std::map<std::string, std::string> files;

    FileStatus WriteFile(const std::string& path, std::string_view data) override {
        files[path] = std::string(data);
        return FileStatus::Ok();
    }
    FileStatus SyncFile(const std::string&) override { return FileStatus::Ok(); }
    FileStatus Rename(const std::string& from, const std::string& to) override {
        auto it = files.find(from);
        if (it == files.end()) return FileStatus::Fail(ENOENT, "rename", from);
        files[to] = std::move(it->second);
        files.erase(from);
        return FileStatus::Ok();
    }
    FileStatus SyncDirectory(const std::string&) override { return FileStatus::Ok(); }
    FileStatus ReadFile(const std::string& path, std::size_t max_bytes, std::string& out) override {
        auto it = files.find(path);
        if (it == files.end()) return FileStatus::Fail(ENOENT, "open", path);
        out = it->second.substr(0, max_bytes + 1);
        return FileStatus::Ok();
    }
    bool Exists(const std::string& path) override { return files.count(path) > 0; }
    FileStatus MakeDirectories(const std::string&) override { return FileStatus::Ok(); }
};

// A file that decodes must stop decoding once its checksum or its payload changes.
void CheckDamageIsCaught(const std::string& file) {
    const std::size_t crc = file.find("crc32=");
    const std::size_t eol = file.find('\n');
    if (crc == std::string::npos || eol == std::string::npos) std::abort();
    std::string badCrc = file;
    char& digit = badCrc[crc + 6];
    digit = digit == '0' ? '1' : '0';
    if (sudsy::prefs::Decode(badCrc).ok) std::abort();
    if (eol + 2 < file.size()) {
        std::string badPayload = file;
        badPayload[eol + 1] ^= 0x20;
        if (sudsy::prefs::Decode(badPayload).ok) std::abort();
    }
}

void CheckRoundTrip(const sudsy::prefs::Decoded& d) {
    if (!d.ok) return;
    const sudsy::prefs::Decoded again = sudsy::prefs::Decode(sudsy::prefs::Encode(d.values));
    // NaN floats never compare equal, so compare the encodings rather than the values.
    if (!again.ok || sudsy::prefs::Encode(again.values) != sudsy::prefs::Encode(d.values))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        sudsy::SetLogToStderr(false);
        return true;
    }();
    (void)quiet;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const sudsy::prefs::Decoded asFile = sudsy::prefs::Decode(bytes);
    CheckRoundTrip(asFile);
    if (asFile.ok) CheckDamageIsCaught(std::string(bytes));
    const std::string sealed = sudsy::prefs::Seal(bytes);
    const sudsy::prefs::Decoded asPayload = sudsy::prefs::Decode(sealed);
    CheckRoundTrip(asPayload);
    if (asPayload.ok) CheckDamageIsCaught(sealed);

    // Half the inputs open as sealed files so the store sees payloads that pass the checksum.
    MemoryFiles files;
    files.files["/p/prefs.json"] = (size % 2 == 0) ? sealed : std::string(bytes);
    const std::map<std::string, std::string> before = files.files;
    sudsy::Prefs store("/p/prefs.json", files);
    store.SetInt("fuzz", 1);
    const bool wrote = store.Flush();
    // Some other file in the save's place is never written, moved or set aside; a save is.
    if (store.foreign_file().empty() ? !wrote : (wrote || files.files != before)) std::abort();
    return 0;
}
