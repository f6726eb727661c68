// UCI options: the option lines of the answer to "uci" and "setoption".
#include <cstring>

#include "evaluation/evaluation.h"
#include "frontend/xboard.h"
#include "frontend/xboardstate.h"
#include "search/coordination.h"
#include "search/search.h"

const char* USN_PO = "Value Pawn Opening";
const char* USN_PE = "Value Pawn Endgame";
const char* USN_NO = "Value Knight Opening";
const char* USN_NE = "Value Knight Endgame";
const char* USN_BO = "Value Bishop Opening";
const char* USN_BE = "Value Bishop Endgame";
const char* USN_RO = "Value Rook Opening";
const char* USN_RE = "Value Rook Endgame";
const char* USN_QO = "Value Queen Opening";
const char* USN_QE = "Value Queen Endgame";
const char* USN_BPO = "Value Bishop pair Opening";
const char* USN_BPE = "Value Bishop pair Endgame";
const char* USN_TL = "Threat Limit";

namespace {

struct Weight {
    const char* const* name;
    int* variable;
    int defaultValue;
    int minimum;
    int maximum;  // as announced
};

const Weight weights[] = {
    {&USN_PO, &PAWN_VALUE_OPENING, 75, 67, 82},
    {&USN_PE, &PAWN_VALUE_ENDGAME, 90, 81, 99},
    {&USN_NO, &VALUE_KNIGHT_OPENING, 330, 297, 363},
    {&USN_NE, &VALUE_KNIGHT_ENDGAME, 325, 292, 357},
    {&USN_BO, &VALUE_BISHOP_OPENING, 330, 297, 363},
    {&USN_BE, &VALUE_BISHOP_ENDGAME, 325, 292, 357},
    {&USN_RO, &VALUE_ROOK_OPENING, 465, 418, 511},
    {&USN_RE, &VALUE_ROOK_ENDGAME, 500, 450, 550},
    {&USN_QO, &VALUE_QUEEN_OPENING, 975, 877, 1072},
    {&USN_QE, &VALUE_QUEEN_ENDGAME, 975, 877, 1072},
    {&USN_BPO, &VALUE_BISHOP_PAIR_OPENING, 50, 45, 55},
    {&USN_BPE, &VALUE_BISHOP_PAIR_ENDGAME, 60, 54, 66},
    {&USN_TL, &THREAT_LIMIT, 90, 1, 1072},
};
constexpr int NUMBER_OF_WEIGHTS = sizeof weights / sizeof weights[0];

// Options that change the engine: "Hash", "Number Of Threads", the weights.
constexpr int OPTION_HASH = 0;
constexpr int OPTION_THREADS = 1;
constexpr int FIRST_WEIGHT_OPTION = 2;
constexpr int NUMBER_OF_OPTIONS = FIRST_WEIGHT_OPTION + NUMBER_OF_WEIGHTS;

// "Threat Limit" accepts more than it announces.
constexpr int THREAT_LIMIT_CEILING = 1100;

// Changes that arrived while a search ran, applied once its threads are
// joined; the later value of an option wins.
bool held[NUMBER_OF_OPTIONS];
int heldValue[NUMBER_OF_OPTIONS];

int clampWeight(const Weight& weight, int value) {
    if (value == 0) return weight.defaultValue;
    const int maximum = weight.variable == &THREAT_LIMIT ? THREAT_LIMIT_CEILING : weight.maximum;
    if (value < weight.minimum) return weight.minimum;
    return value > maximum ? maximum : value;
}

void applyOption(int option, int value) {
    if (option == OPTION_HASH) {
        setHashtableSize(static_cast<unsigned>(value < 8 ? 8 : value));
    } else if (option == OPTION_THREADS) {
        setNumberOfThreads(value <= 0 ? 1 : value >= 4 ? 4 : value);
    } else {
        const Weight& weight = weights[option - FIRST_WEIGHT_OPTION];
        *weight.variable = clampWeight(weight, value);
    }
}

int findOption(const char* name) {
    if (std::strcmp(name, "Hash") == 0) return OPTION_HASH;
    if (std::strcmp(name, "Number Of Threads") == 0) return OPTION_THREADS;
    for (int i = 0; i < NUMBER_OF_WEIGHTS; i++) {
        if (std::strcmp(name, *weights[i].name) == 0) return FIRST_WEIGHT_OPTION + i;
    }
    return -1;
}

// Name and value of a "setoption" line; both empty unless "name" stands
// before "value".
void readNameAndValue(const char* command, char* name, char* value) {
    name[0] = value[0] = '\0';
    const char* nameWord = getUciToken(command, "name");
    const char* valueWord = getUciToken(command, "value");
    if (nameWord == nullptr || valueWord == nullptr || valueWord < nameWord) return;
    const char* first = nameWord + 5;  // one past the blank after "name"
    const char* last = valueWord - 1;  // the blank before "value"
    std::size_t length = last > first ? static_cast<std::size_t>(last - first) : 0;
    if (length > UCI_TOKEN_SIZE - 1) length = UCI_TOKEN_SIZE - 1;
    std::memcpy(name, first, length);
    name[length] = '\0';
    getNextUciToken(valueWord + 5, value);
}

}  // namespace

namespace xboard {

void sendOptionLines() {
    sendToXboard("option name Hash type spin default 16 min 8 max 4096");
    sendToXboard("option name NalimovPath type string default <empty>");
    sendToXboard("option name NalimovCache type spin default 4 min 1 max 64");
    sendToXboard("option name Ponder type check default true");
    sendToXboard("option name Number Of Threads type combo default 1 var 1 var 2 var 3 var 4");
    for (const Weight& weight : weights) {
        sendToXboard("option name %s type spin default %d min %d max %d", *weight.name,
                     weight.defaultValue, weight.minimum, weight.maximum);
    }
}

void handleSetoption(const char* command) {
    char name[UCI_TOKEN_SIZE];
    char value[UCI_TOKEN_SIZE];
    readNameAndValue(command, name, value);
    const int option = findOption(name);
    if (option < 0) return;
    held[option] = true;
    heldValue[option] = parseUciNumber(value);
    // The search threads read these without a lock: change nothing under a
    // running search, but when none runs, apply at once.
    if (!status.searching) {
        joinEndedSearch();
        applyHeldOptions();
    }
}

bool optionsAreHeld() {
    for (bool isHeld : held) {
        if (isHeld) return true;
    }
    return false;
}

void applyHeldOptions() {
    for (int option = 0; option < NUMBER_OF_OPTIONS; option++) {
        if (held[option]) applyOption(option, heldValue[option]);
        held[option] = false;
    }
}

}  // namespace xboard
