// Temporary directories for tests that write files: each test gets one of
// its own, so that runs at the same time never share a path, and it is
// removed with everything in it at the end of the test, also when the test
// fails.
#ifndef CORVANE_TESTS_TEMPORARY_DIRECTORY_H
#define CORVANE_TESTS_TEMPORARY_DIRECTORY_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "tests/test_support.h"

// A fresh directory under the system's temporary directory; path is empty
// if it could not be made.
struct TemporaryDirectory {
    std::string path;

    TemporaryDirectory() {
        std::string pattern = testing::TempDir() + "corvane-test-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (mkdtemp(name.data()) != nullptr) path = name.data();
        EXPECT_FALSE(path.empty()) << "no temporary directory from " << pattern;
    }
    ~TemporaryDirectory() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    std::string file(const std::string& name) const { return path + "/" + name; }
};

// Runs each test in a temporary directory of its own as the working
// directory (where the log file and the book files land).
class TemporaryDirectoryTest : public testing::Test {
protected:
    void SetUp() override {
        initializeEngineForTests();
        ASSERT_FALSE(scratch.path.empty());
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        previousDirectory = cwd;
        ASSERT_EQ(chdir(scratch.path.c_str()), 0);
    }
    void TearDown() override {
        if (!previousDirectory.empty()) {
            EXPECT_EQ(chdir(previousDirectory.c_str()), 0);
        }
    }

    TemporaryDirectory scratch;
    std::string previousDirectory;
};

#endif
