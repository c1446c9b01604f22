// The saved file's bytes: the same as a JSON tree of the values dumps, however the kept buffers
// of one encoder have been used before.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/prefs/prefs_format.h"

namespace sudsy {
namespace {

// The file as the format describes it, built through a JSON tree.
std::string ThroughATree(const prefs::Values& values) {
    nlohmann::json sections = {{"float", nlohmann::json::object()},
                               {"int", nlohmann::json::object()},
                               {"string", nlohmann::json::object()}};
    for (const auto& [key, value] : values) {
        if (const auto* i = std::get_if<int32_t>(&value)) sections["int"][key] = *i;
        if (const auto* s = std::get_if<std::string>(&value)) sections["string"][key] = *s;
        if (const auto* f = std::get_if<float>(&value)) {
            nlohmann::json& out = sections["float"][key];
            if (std::isnan(*f))
                out = "nan";
            else if (std::isinf(*f))
                out = *f > 0 ? "inf" : "-inf";
            else
                out = prefs::FloatForJson(*f);
        }
    }
    return prefs::Seal(sections.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

TEST(PrefsEncoder, WritesTheBytesOfTheTreeWhateverItWroteBefore) {
    const float kInf = std::numeric_limits<float>::infinity();
    const std::vector<prefs::Values> saves = {
        {},
        {{"Begin", int32_t{1}}, {"SceneName", std::string("wind screen")}},
        {{"FS1", 0.25f},
         {"third", 1.0f / 3.0f},
         {"negative zero", -0.0f},
         {"float max", std::numeric_limits<float>::max()},
         {"smallest denormal", std::numeric_limits<float>::denorm_min()},
         {"whole", 3.0f},
         {"large", 1e20f},
         {"infinity", kInf},
         {"minus infinity", -kInf},
         {"not a number", std::numeric_limits<float>::quiet_NaN()},
         {"int min", std::numeric_limits<int32_t>::min()},
         {"escapes", std::string("quote \" backslash \\ newline \n tab \t bell \x07")},
         {"k\xc3\xa9y \"with\" {json} chars", int32_t{7}},
         {"not UTF-8", std::string("\xff\xfe")},
         {"long", std::string(40000, 'x')}},
        // Shorter than the one before: nothing of it may be left over.
        {{"Diamonds", int32_t{900}}},
    };
    prefs::Encoder encoder;
    for (size_t k = 0; k < saves.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(encoder.Encode(saves[k]), ThroughATree(saves[k]));
        EXPECT_EQ(prefs::Encode(saves[k]), ThroughATree(saves[k]));
    }
}

}  // namespace
}  // namespace sudsy
