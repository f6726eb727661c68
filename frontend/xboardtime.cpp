// Time allotment: the time target and the hard limit of a search from the
// clock values of the last "go".
#include <algorithm>
#include <cstdint>

#include "frontend/pgn.h"
#include "frontend/xboard.h"
#include "frontend/xboardstate.h"

using namespace xboard;

namespace {

// The increment arrives only after the move, so neither the target nor the
// limit may spend more than the clock holds, less this margin for the
// interface's own delays.
constexpr std::int64_t CLOCK_RESERVE = 50;

std::int64_t rawTime(bool target, std::int64_t timeLeft, std::int64_t increment,
                     std::int64_t controlMove, std::int64_t moveIndex) {
    if (timeLeft < 0) return target ? 2 * increment : increment;  // fixed time per move
    if (controlMove > 0) {
        const std::int64_t movesToGo = controlMove - moveIndex % controlMove;
        return target ? timeLeft / std::max<std::int64_t>(movesToGo, 2)
                      : 5 * timeLeft / std::max<std::int64_t>(movesToGo, 10);
    }
    if (target) return increment > 0 ? increment + timeLeft / 20 : timeLeft / 30;
    return std::min(std::max(timeLeft + increment - 2250, timeLeft / 10), timeLeft / 4 + increment);
}

}  // namespace

std::int64_t determineCalculationTime(int target) {
    if (status.timeMode == TIME_MODE_UNTIMED) return 0;
    const ClockData& clock = status.clocks[status.ownColor];
    initializeVariationFromGame(&variation, &game);
    const std::int64_t moveIndex = variation.singlePosition.moveNumber - 1;

    const std::int64_t timeLeft = clock.timeLeft;
    const std::int64_t t =
        rawTime(target != 0, timeLeft, clock.increment, clock.timeControlMoveNumber, moveIndex);
    std::int64_t result = t * 95 / 100 > 0 ? t * 95 / 100 : 1;
    if (timeLeft >= 0)
        result = std::min(result, std::max<std::int64_t>(1, timeLeft - CLOCK_RESERVE));
    return result;
}
