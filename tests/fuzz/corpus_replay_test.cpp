// Runs every saved input of one fuzz target's corpus through the target's entry point, without
// libFuzzer: a crash input that comes back fails here, under the ordinary compiler too.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

TEST(SUDSY_FUZZ_SUITE, EverySavedInputRunsClean) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(SUDSY_SOURCE_DIR) / "fuzz" / "corpus" / SUDSY_FUZZ_CORPUS;
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file()) files.push_back(e.path());
    ASSERT_FALSE(files.empty()) << dir << " holds no inputs";
    for (const auto& f : files) {
        SCOPED_TRACE(f.string());
        std::ifstream in(f, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
            0);
    }
}

}  // namespace
