// The unit test program: GoogleTest with two checks around every test. A
// test that leaves the engine's settings changed fails, so that an order
// dependence shows where it is made; and a test that hangs ends the run
// with its name. A shuffled run prints its seed.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "tests/engine_settings.h"

namespace {

class SettingsCheck : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { before = currentEngineSettings(); }

    // Runs before the result is printed, so the failure counts for this test.
    void OnTestEnd(const testing::TestInfo&) override {
        const std::string difference = engineSettingsDifference(before, currentEngineSettings());
        if (difference.empty()) return;
        ADD_FAILURE() << "The test leaves the engine's settings changed:" << difference;
        restoreEngineSettings(before);  // the next tests start as this one did
    }

    EngineSettings before{};
};

// A shuffled order is named by its seed, also in brief output, so that a
// failure that depends on the order can be run again.
class ShuffleSeedNote : public testing::EmptyTestEventListener {
    void OnTestIterationStart(const testing::UnitTest& unitTest, int) override {
        if (!GTEST_FLAG_GET(shuffle)) return;
        std::printf("Tests in a shuffled order: --gtest_random_seed=%d\n", unitTest.random_seed());
        std::fflush(stdout);
    }
};

// Far beyond any test's time on a loaded machine under a sanitizer.
constexpr std::chrono::seconds HANG_LIMIT{240};

class HangWatchdog : public testing::EmptyTestEventListener {
    void OnTestProgramStart(const testing::UnitTest&) override {
        watcher = std::thread([this] { watch(); });
    }
    void OnTestStart(const testing::TestInfo& test) override {
        const std::lock_guard<std::mutex> lock(mutex);
        running = std::string(test.test_suite_name()) + "." + test.name();
        deadline = std::chrono::steady_clock::now() + HANG_LIMIT;
        changed.notify_one();
    }
    void OnTestEnd(const testing::TestInfo&) override {
        const std::lock_guard<std::mutex> lock(mutex);
        running.clear();
        changed.notify_one();
    }
    void OnTestProgramEnd(const testing::UnitTest&) override {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            ended = true;
            changed.notify_one();
        }
        watcher.join();
    }

    void watch() {
        std::unique_lock<std::mutex> lock(mutex);
        while (!ended) {
            if (running.empty()) {
                changed.wait(lock);
            } else if (changed.wait_until(lock, deadline) == std::cv_status::timeout &&
                       !running.empty() && std::chrono::steady_clock::now() >= deadline) {
                std::fprintf(stderr, "\n%s has run for %lld s: it hangs.\n", running.c_str(),
                             static_cast<long long>(HANG_LIMIT.count()));
                std::fflush(stderr);
                std::_Exit(1);
            }
        }
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::string running;  // the test that runs, "" between tests
    std::chrono::steady_clock::time_point deadline;
    bool ended = false;
    std::thread watcher;
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Death tests run in a new process of this program: the watchdog thread
    // must not be copied into a forked child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
    listeners.Append(new ShuffleSeedNote);
    listeners.Append(new SettingsCheck);
    // A death test's own process ends inside its test, where a running
    // watchdog thread would abort it.
    if (GTEST_FLAG_GET(internal_run_death_test).empty()) listeners.Append(new HangWatchdog);
    return RUN_ALL_TESTS();
}
