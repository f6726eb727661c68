/*
 * Spaces out the clock reads of a search thread and stops the search when a limit is reached.
 * getCheckTimeMask turns the limits into a bit mask; countNode calls checkClock whenever the node
 * count has all mask bits clear. Threads share one node total, to which each check adds a whole
 * interval, so the total must be zeroed before a search's threads start.
 */
#include "search/nodesteps.h"

#include "board/tools.h"
#include "search/search.h"

std::atomic<std::uint64_t> searchNodesOfAllThreads{0};

void resetSearchNodesOfAllThreads() { searchNodesOfAllThreads.store(0, std::memory_order_relaxed); }

namespace {

// A slow build still reads the clock about 16 times within the limit.
constexpr std::int64_t ASSUMED_NODES_PER_MILLISECOND = 500;
constexpr std::uint64_t SHORTEST_CHECK_INTERVAL = 256;

std::uint64_t largestPowerOfTwoUpTo(std::uint64_t n) {
    std::uint64_t power = 1;
    while (power <= n / 2) power *= 2;
    return power;
}

}  // namespace

std::uint64_t getCheckTimeMask(std::int64_t timeLimit, std::uint64_t nodeLimit) {
    std::uint64_t interval = CLOCK_CHECK_INTERVAL;
    if (timeLimit > 0) {
        // A limit of 1000 gives 31250 nodes, rounded down later to 16384.
        const std::uint64_t nodes =
            static_cast<std::uint64_t>(timeLimit) * ASSUMED_NODES_PER_MILLISECOND / 16;
        if (nodes < interval) interval = nodes;
    }
    if (nodeLimit > 0 && nodeLimit / 16 < interval) interval = nodeLimit / 16;
    if (interval < SHORTEST_CHECK_INTERVAL) interval = SHORTEST_CHECK_INTERVAL;
    // One less than a power of two, so masking the node count gives zero once per interval.
    return largestPowerOfTwoUpTo(interval) - 1;
}

void checkClock(Variation* variation, std::uint64_t nodes) {
    const std::int64_t now = getTimestamp();
    variation->timestamp = now;
    // fetch_add returns the old total, so this interval is added again.
    const std::uint64_t allNodes =
        searchNodesOfAllThreads.fetch_add(variation->checkTimeMask + 1, std::memory_order_relaxed) +
        variation->checkTimeMask + 1;
    if (variation->searchStatus.load() == SEARCH_STATUS_RUNNING) {
        const std::int64_t limit = variation->timeLimit;
        // While pondering, only the node limit can stop the search here.
        if (limit != 0 && now - variation->startTime >= limit && variation->ponderMode == 0) {
            variation->searchStatus = SEARCH_STATUS_STOP;
        }
        if (variation->nodeLimit != 0 && allNodes >= variation->nodeLimit) {
            variation->searchStatus = SEARCH_STATUS_STOP;
        }
    }
    if (nodes % CLOCK_CHECK_INTERVAL == 0) {
        const std::uint32_t count = checkTimeCount.load();
        checkTimeCount.store(count + 1);
        if (count % 10 == 0 && variation->searchEventHandler != nullptr) {
            variation->searchEventHandler(SEARCH_EVENT_STATISTICS, variation);
        }
    }
}
