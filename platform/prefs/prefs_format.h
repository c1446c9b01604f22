#pragma once
// The saved file: one header line (format name, version, CRC-32 and length of the payload),
// then the payload, a JSON object of the values by type:
//   sudsy-prefs 1 crc32=1c291ca3 bytes=58
//   {"float":{"FS1":0.25},"int":{"Begin":1},"string":{"SceneName":"wind screen"}}
// The checksum covers the payload's exact bytes, so truncation and flipped bits anywhere are
// caught before anything is parsed.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/prefs/prefs.h"

namespace sudsy::prefs {

using Values = Prefs::Values;

std::string Encode(const Values& values);

// Writes the file's text into buffers it keeps, so that saving while playing allocates nothing
// once they have grown. The bytes are those of Encode. Copies share the buffers: they are
// scratch, filled and used within one call.
class Encoder {
public:
    Encoder();
    // The whole file for these values; valid until the next call.
    std::string_view Encode(const Values& values);

private:
    struct Buffers;
    std::shared_ptr<Buffers> buffers_;
};

// Wraps any payload in a valid header (tests use it to make well-sealed but wrong payloads).
std::string Seal(std::string_view payload);

struct Decoded {
    bool ok = false;
    Values values;
    std::string problem;  // why the bytes were rejected, e.g. "checksum mismatch"
};

Decoded Decode(std::string_view bytes);

// Whether the bytes could be a saved file, whole or damaged: empty, or opening with the
// format's mark give or take a few damaged bytes. Anything else is some other file put in the
// save's place, which the store must never move or write over.
bool LooksLikeSave(std::string_view bytes);

// The JSON number that shows a float as its shortest text and reads back as the same float.
double FloatForJson(float value);

}  // namespace sudsy::prefs
