// A scratch folder per test for the file tests: a fresh, empty folder named by the test (made
// or not, as the test needs), gone afterwards even where the test took its permissions away.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class ScratchFolderTest : public ::testing::Test {
  protected:
    // `prefix` names the suite in the folder's name; `made`: the folder exists when a test starts.
    ScratchFolderTest(const char* prefix, bool made) : prefix_(prefix), made_(made) {}
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              (prefix_ + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        if (made_) std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(dir);
    }
    // The whole of a file's bytes ("" when it cannot be read).
    static std::string slurp(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::filesystem::path dir;

  private:
    std::string prefix_;
    bool made_;
};
