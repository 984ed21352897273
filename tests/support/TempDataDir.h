// A data directory of its own for one test: made empty under the system's temporary folder,
// named after the running test, filled with write(), removed when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace brix::test {

class TempDataDir {
public:
    explicit TempDataDir(const std::string& prefix)
        : dir_(std::filesystem::temp_directory_path() /
               (prefix + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    ~TempDataDir() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    TempDataDir(const TempDataDir&) = delete;
    TempDataDir& operator=(const TempDataDir&) = delete;

    const std::filesystem::path& path() const { return dir_; }
    // Writes a file at a path relative to the directory, making its folders.
    void write(const std::string& rel, const std::string& text) const {
        std::filesystem::create_directories((dir_ / rel).parent_path());
        std::ofstream(dir_ / rel) << text;
    }

private:
    std::filesystem::path dir_;
};

} // namespace brix::test
