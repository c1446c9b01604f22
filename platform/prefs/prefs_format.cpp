#include "platform/prefs/prefs_format.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/core/json_file.h"
#include "platform/core/math.h"

namespace sudsy::prefs {

namespace {

constexpr int kVersion = 1;
constexpr std::string_view kMagic = "sudsy-prefs ";
// Longer than any header this format writes; a newline further in means garbage.
constexpr std::size_t kMaxHeader = 80;
// Doubles below this in size round to a finite float; the largest float is written as a double
// a little above it.
constexpr double kFloatLimit = static_cast<double>(std::numeric_limits<float>::max()) + 0x1p103;

uint32_t Crc32(std::string_view data) {
    const auto* bytes = reinterpret_cast<const Bytef*>(data.data());
    return static_cast<uint32_t>(crc32_z(crc32_z(0, Z_NULL, 0), bytes, data.size()));
}

using HeaderText = char[kMaxHeader];

std::string_view WriteHeader(HeaderText& buf, int version, uint32_t crc, std::size_t bytes) {
    const int n = std::snprintf(buf, sizeof buf, "sudsy-prefs %d crc32=%08x bytes=%zu", version,
                                static_cast<unsigned>(crc), bytes);
    return {buf, static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(sizeof buf) - 1))};
}

void SealInto(std::string_view payload, std::string& out) {
    HeaderText header;
    out.assign(WriteHeader(header, kVersion, Crc32(payload), payload.size()));
    out += '\n';
    out += payload;
    out += '\n';
}

bool FloatFromJson(const nlohmann::json& j, float& out) {
    if (j.is_number()) {
        const double d = j.get<double>();
        if (std::isfinite(d) && std::fabs(d) >= kFloatLimit) return false;
        out = static_cast<float>(d);
        return true;
    }
    if (!j.is_string()) return false;
    const auto& s = j.get_ref<const std::string&>();
    if (s == "nan")
        out = std::numeric_limits<float>::quiet_NaN();
    else if (s == "inf")
        out = std::numeric_limits<float>::infinity();
    else if (s == "-inf")
        out = -std::numeric_limits<float>::infinity();
    else
        return false;
    return true;
}

bool IntFromJson(const nlohmann::json& j, int32_t& out) {
    if (j.is_number_unsigned()) {
        const auto u = j.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
        out = static_cast<int32_t>(u);
        return true;
    }
    if (!j.is_number_integer()) return false;
    const auto i = j.get<int64_t>();
    if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max())
        return false;
    out = static_cast<int32_t>(i);
    return true;
}

// Reads "sudsy-prefs <version> crc32=<hex> bytes=<size>".
bool ScanHeader(std::string_view header, int& version, uint32_t& crc, std::size_t& size) {
    const char* p = header.data() + kMagic.size();
    const char* const end = header.data() + header.size();
    const auto literal = [&](std::string_view text) {
        if (static_cast<std::size_t>(end - p) < text.size() ||
            std::string_view(p, text.size()) != text)
            return false;
        p += text.size();
        return true;
    };
    auto r = std::from_chars(p, end, version);
    if (r.ec != std::errc()) return false;
    p = r.ptr;
    if (!literal(" crc32=")) return false;
    r = std::from_chars(p, end, crc, 16);
    if (r.ec != std::errc()) return false;
    p = r.ptr;
    if (!literal(" bytes=")) return false;
    r = std::from_chars(p, end, size);
    return r.ec == std::errc() && r.ptr == end;
}

Decoded Reject(std::string problem) {
    Decoded d;
    d.problem = std::move(problem);
    return d;
}

// Checks the parsed payload's shape and types; returns the problem, or "" when it is sound.
std::string ReadValues(const nlohmann::json& payload, Values& values) {
    static const char* const kSections[] = {"float", "int", "string"};
    if (!payload.is_object()) return "the values are not a JSON object";
    for (const auto& [name, section] : payload.items()) {
        bool known = false;
        for (const char* s : kSections) known = known || name == s;
        if (!known) return "unexpected section \"" + name + "\"";
        if (!section.is_object()) return "section \"" + name + "\" is not an object";
    }
    for (const char* name : kSections) {
        if (!payload.contains(name)) return std::string("missing section \"") + name + "\"";
        for (const auto& [key, j] : payload[name].items()) {
            Prefs::Value value;
            bool good = false;
            if (name[0] == 'i') {
                int32_t i = 0;
                good = IntFromJson(j, i);
                value = i;
            } else if (name[0] == 'f') {
                float f = 0;
                good = FloatFromJson(j, f);
                value = f;
            } else {
                good = j.is_string();
                if (good) value = j.get<std::string>();
            }
            if (!good) return "\"" + key + "\" is not a valid " + name;
            if (!values.emplace(key, std::move(value)).second)
                return "\"" + key + "\" is stored with two types";
        }
    }
    return "";
}

}  // namespace

double FloatForJson(float value) {
    const std::string text = FloatText(value);
    double d = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), d);
    if (res.ec == std::errc() && static_cast<float>(d) == value) return d;
    return static_cast<double>(value);
}

std::string Seal(std::string_view payload) {
    std::string out;
    SealInto(payload, out);
    return out;
}

std::string Encode(const Values& values) {
    return std::string(Encoder().Encode(values));
}

namespace {

// The serializer's output, appended to whichever buffer is being filled.
class TextSink final : public nlohmann::detail::output_adapter_protocol<char> {
public:
    std::string* text = nullptr;
    void write_character(char c) override { text->push_back(c); }
    void write_characters(const char* s, std::size_t n) override { text->append(s, n); }
};

// Room for a save of every level's progress and more, taken once.
constexpr std::size_t kKeptBytes = 16 << 10;

}  // namespace

// The payload is written member by member in the order and form a JSON tree of it would dump
// (sections and keys sorted, no spaces), the library writing every key and value.
struct Encoder::Buffers {
    std::shared_ptr<TextSink> sink = std::make_shared<TextSink>();
    // NOTE: bytes that are not UTF-8 in keys or strings are written as U+FFFD; the game's own
    // keys and values are plain ASCII.
    nlohmann::detail::serializer<nlohmann::json> writer{sink, ' ',
                                                        nlohmann::json::error_handler_t::replace};
    nlohmann::json text = std::string();  // a key or string value, its capacity kept
    nlohmann::json number;
    std::string payload, file;

    Buffers() {
        payload.reserve(kKeptBytes);
        file.reserve(kKeptBytes + kMaxHeader);
        text.get_ref<std::string&>().reserve(256);
        sink->text = &payload;
    }
    void Write(const nlohmann::json& value) { writer.dump(value, false, false, 0); }
    void WriteText(const std::string& s) {
        text.get_ref<std::string&>() = s;
        Write(text);
    }
    template <class T, class Put>
    void Section(std::string_view name, const Values& values, bool first, const Put& put) {
        payload += first ? "{\"" : ",\"";
        payload += name;
        payload += "\":{";
        bool any = false;
        for (const auto& [key, value] : values) {
            const T* v = std::get_if<T>(&value);
            if (v == nullptr) continue;
            if (any) payload += ',';
            any = true;
            WriteText(key);
            payload += ':';
            put(*v);
        }
        payload += '}';
    }
};

Encoder::Encoder() : buffers_(std::make_shared<Buffers>()) {}

std::string_view Encoder::Encode(const Values& values) {
    Buffers& b = *buffers_;
    b.payload.clear();
    b.Section<float>("float", values, true, [&](float f) {
        if (std::isnan(f))
            b.WriteText("nan");
        else if (std::isinf(f))
            b.WriteText(f > 0 ? "inf" : "-inf");
        else
            b.Write(b.number = FloatForJson(f));
    });
    b.Section<int32_t>("int", values, false, [&](int32_t i) { b.Write(b.number = i); });
    b.Section<std::string>("string", values, false, [&](const std::string& s) { b.WriteText(s); });
    b.payload += '}';
    SealInto(b.payload, b.file);
    return b.file;
}

Decoded Decode(std::string_view bytes) {
    if (bytes.empty()) return Reject("the file is empty");
    const std::size_t eol = bytes.find('\n');
    if (bytes.substr(0, kMagic.size()) != kMagic || eol == std::string_view::npos ||
        eol >= kMaxHeader)
        return Reject("not a preferences file (no valid header line)");
    const std::string_view header = bytes.substr(0, eol);
    int version = 0;
    uint32_t crc = 0;
    std::size_t size = 0;
    // Rebuilding the header catches any change the scan would let through (leading zeros, case).
    HeaderText rebuilt;
    if (!ScanHeader(header, version, crc, size) ||
        WriteHeader(rebuilt, version, crc, size) != header)
        return Reject("damaged header line");
    if (version != kVersion) return Reject("unknown format version " + std::to_string(version));

    const std::string_view body = bytes.substr(eol + 1);
    // `size` comes from the file: compare without adding to it, which could wrap.
    if (body.size() <= size)
        return Reject("truncated (" + std::to_string(body.size()) + " of " +
                      std::to_string(size + 1) + " bytes after the header)");
    if (body.size() > size + 1 || body[size] != '\n')
        return Reject("unexpected bytes after the values");
    const std::string_view payload = body.substr(0, size);
    if (Crc32(payload) != crc) return Reject("checksum mismatch");

    const JsonParse json = ParseJsonText(payload, /*comments=*/false);
    if (!json.ok()) return Reject("the values are " + json.problem);
    Decoded d;
    d.problem = ReadValues(json.value, d.values);
    d.ok = d.problem.empty();
    if (!d.ok) d.values.clear();
    return d;
}

bool LooksLikeSave(std::string_view bytes) {
    const std::size_t compared = std::min(bytes.size(), kMagic.size());
    std::size_t damaged = 0;
    for (std::size_t i = 0; i < compared; ++i) damaged += bytes[i] != kMagic[i];
    // A third of the mark may be damaged: a few flipped bits, never some other file's start.
    return damaged * 3 <= compared;
}

}  // namespace sudsy::prefs
