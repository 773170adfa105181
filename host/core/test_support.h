// Helpers shared by the core tests: a private runtime directory per test and
// whole-file reads.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace korvex::host::testing {

// Creates the directory, with any missing parents, under the system temp directory. Two random
// numbers in the name make a clash with another run's directory unlikely, and the tag shows which
// fixture made a leftover directory.
inline std::filesystem::path makeTempDir(const std::string& tag) {
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() /
               ("korvex-core-" + tag + "-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    return dir;
}

// Binary mode keeps the bytes unchanged; a file that cannot be opened yields an empty string
// rather than an error.
inline std::string readText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void writeText(const std::filesystem::path& p, const std::string& text) {
    // trunc replaces any earlier content, so a test can rewrite a file in place.
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

class TempDirTest : public ::testing::Test {
  protected:
    void SetUp() override { root_ = makeTempDir("t"); }
    // The error_code overload of remove_all means a failed cleanup does not throw out of the test.
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    std::filesystem::path root_;
};

}  // namespace korvex::host::testing
