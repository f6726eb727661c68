// The history tables of quiet moves: their reset and their halving.
#include "board/position.h"

void resetHistoryValues(Variation* variation) {
    for (int i = 0; i < HISTORY_SIZE; i++) variation->historyValue[i] = 0;
}

// Both counts start at 1, so the total is not zero before the first hit.
void resetHistoryHitValues(Variation* variation) {
    for (int i = 0; i < HISTORY_SIZE; i++) {
        variation->historyTotalCount[i] = 1;
        variation->historyHitCount[i] = 1;
    }
}

namespace {

// Rounds up, so 5 becomes 3, 1 stays 1 and only 0 gives 0. The sum is formed as int, so 65535 does
// not wrap.
void halve(std::uint16_t* values) {
    for (int i = 0; i < HISTORY_SIZE; i++) {
        values[i] = static_cast<std::uint16_t>((values[i] + 1) >> 1);
    }
}

}  // namespace

void shrinkHistoryValues(Variation* variation) { halve(variation->historyValue); }

void shrinkHistoryHitValues(Variation* variation) {
    halve(variation->historyTotalCount);
    halve(variation->historyHitCount);
}
