// A test fixture that runs each test in a fresh temporary working directory
// (where the log file and the book files land) and removes it afterwards.
#ifndef CORVANE_TESTS_TEMPORARY_DIRECTORY_H
#define CORVANE_TESTS_TEMPORARY_DIRECTORY_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/test_support.h"

class TemporaryDirectoryTest : public testing::Test {
protected:
    void SetUp() override {
        initializeEngineForTests();
        char pattern[] = "/tmp/corvane-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        previousDirectory = cwd;
        ASSERT_EQ(chdir(directory.c_str()), 0);
    }
    void TearDown() override {
        EXPECT_EQ(chdir(previousDirectory.c_str()), 0);
        std::filesystem::remove_all(directory);
    }

    std::string directory;
    std::string previousDirectory;
};

#endif
