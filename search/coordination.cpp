#include "search/coordination.h"

#include <pthread.h>
#include <unistd.h>

#include <cstdio>

#include "board/io.h"
#include "evaluation/evaluation.h"
#include "search/hash.h"
#include "search/matesearch.h"
#include "search/search.h"

namespace {

constexpr int SHARED_HASHTABLE_EXPONENT = 18;

Relaxed<int> numThreads{1};
// Threads of the running or the last search; the stop, ponder and time
// requests and the node count go to exactly these.
Relaxed<int> threadsOfSearch{1};

Variation variations[MAX_SEARCH_THREADS];
pthread_t searchThread[MAX_SEARCH_THREADS];
bool threadToJoin[MAX_SEARCH_THREADS];  // started and not joined yet; main thread only
bool lastTaskWasMateSearch = false;     // main thread only

Task dummyTask;
Relaxed<Task*> currentTask{&dummyTask};

pthread_mutex_t guiSearchMutex = PTHREAD_MUTEX_INITIALIZER;

Hashtable localHashtable;
PawnHashEntry pawnHashtable[MAX_SEARCH_THREADS][PAWN_HASHTABLE_SIZE];
KingSafetyHashEntry kingSafetyHashtable[MAX_SEARCH_THREADS][KINGSAFETY_HASHTABLE_SIZE];
std::uint16_t _historyValue[MAX_SEARCH_THREADS][HISTORY_SIZE];
std::uint16_t _historyTotalCount[MAX_SEARCH_THREADS][HISTORY_SIZE];
std::uint16_t _historyHitCount[MAX_SEARCH_THREADS][HISTORY_SIZE];
// The mate solver's found list of every thread but thread 0; nothing reads it.
Movelist helperSolutions[MAX_SEARCH_THREADS];

bool isMateTask(const Task* task) {
    return task->type == TASK_MATE_SEARCH || task->type == TASK_TEST_MATE_SEARCH;
}

void joinThread(int number) {
    if (!threadToJoin[number]) return;
    pthread_join(searchThread[number], nullptr);
    threadToJoin[number] = false;
}

// Every entry, also those above a thread count lowered since.
void stopAndJoinAllThreads() {
    for (int i = 0; i < MAX_SEARCH_THREADS; i++) {
        if (threadToJoin[i]) variations[i].terminateSearch = 1;
    }
    for (int i = 0; i < MAX_SEARCH_THREADS; i++) joinThread(i);
}

void setUpCopy(int number, const Task* task) {
    Variation* copy = &variations[number];
    *copy = *task->variation;
    copy->searchStatus = SEARCH_STATUS_STOP;
    copy->terminateSearch = 0;
    copy->hashtable = &localHashtable;
    copy->pawnHashtable = pawnHashtable[number];
    copy->kingSafetyHashtable = kingSafetyHashtable[number];
    copy->historyValue = _historyValue[number];
    copy->historyTotalCount = _historyTotalCount[number];
    copy->historyHitCount = _historyHitCount[number];
    copy->threadNumber = number;
    if (number > 0) copy->searchEventHandler = nullptr;
}

// The body of every search thread: the task's search on the thread's copy.
void executeSearch(Variation* variation) {
    variation->searchStatus = SEARCH_STATUS_RUNNING;
    Task* task = currentTask;
    const int number = variation->threadNumber;
    switch (task->type) {
        case TASK_SEARCH: task->bestMove = search(variation, nullptr); break;
        case TASK_TEST_SEARCH: task->bestMove = search(variation, &task->solutions); break;
        case TASK_MATE_SEARCH:
        case TASK_TEST_MATE_SEARCH: {
            // Only thread 0's moves reach the task. The interface's mate
            // search and the helpers end on a stop request; a test-suite
            // mate search runs to its end.
            Movelist* found = number == 0 ? &task->calculatedSolutions : &helperSolutions[number];
            const bool stoppable = task->type == TASK_MATE_SEARCH || number > 0;
            searchForMate(variation, found, task->mateInMoves, stoppable);
            break;
        }
        default: break;
    }
    task->nodeCount = getNodeCount();
    variation->searchStatus = SEARCH_STATUS_FINISHED;
    if (number == 0) {
        const int threads = threadsOfSearch;
        for (int i = 1; i < threads; i++) variations[i].terminateSearch = 1;
    }
}

void* runSearchThread(void* variation) {
    executeSearch(static_cast<Variation*>(variation));
    return nullptr;
}

}  // namespace

void startSearch(Variation* variation) { executeSearch(variation); }

void scheduleTask(Task* task) {
    // 1. No thread of the earlier search may touch the new one's storage.
    stopAndJoinAllThreads();

    // 2. The mate solver's bounds are no evaluations.
    if (lastTaskWasMateSearch) resetGlobalHashtable = 1;
    lastTaskWasMateSearch = isMateTask(task);
    localHashtable.entriesUsed = 0;

    // 3. Every copy is ready before the first thread starts.
    const int threads = numThreads;
    threadsOfSearch = threads;
    currentTask = task;
    for (int i = 0; i < threads; i++) setUpCopy(i, task);
    // A helper may count nodes before thread 0 has begun.
    resetSearchNodesOfAllThreads();

    // 4. Threads
    for (int i = 0; i < threads; i++) {
        if (pthread_create(&searchThread[i], nullptr, runSearchThread, &variations[i]) != 0) {
            logDebug("### Search thread could not be started. ###\n");
            // Threads started before still run: no exit handlers or static
            // destructors under them, only the output written out.
            std::fflush(nullptr);
            _exit(1);
        }
        threadToJoin[i] = true;
    }
}

void completeTask(Task* task) {
    scheduleTask(task);
    waitForSearchTermination();
}

void waitForSearchTermination() {
    for (int i = 0; i < MAX_SEARCH_THREADS; i++) joinThread(i);
}

void prepareSearchAbort() {
    const int threads = threadsOfSearch;
    for (int i = 0; i < threads; i++) variations[i].terminateSearch = 1;
}

void unsetPonderMode() {
    const int threads = threadsOfSearch;
    for (int i = 0; i < threads; i++) variations[i].ponderMode = 0;
}

void setTimeLimit(long target, long limit) {
    const int threads = threadsOfSearch;
    for (int i = 0; i < threads; i++) {
        variations[i].timeTarget = target;
        variations[i].timeLimit = limit;
    }
}

Variation* getCurrentVariation() { return &variations[0]; }

std::uint64_t getNodeCount() {
    std::uint64_t sum = 0;
    const int threads = threadsOfSearch;
    for (int i = 0; i < threads; i++) sum += variations[i].nodeCount;
    return sum;
}

bool searchIsRunning() {
    for (int i = 0; i < MAX_SEARCH_THREADS; i++) {
        if (threadToJoin[i] && variations[i].searchStatus != SEARCH_STATUS_FINISHED) return true;
    }
    return false;
}

bool joinFinishedSearch() {
    if (searchIsRunning()) return false;
    waitForSearchTermination();
    return true;
}

bool tableHoldsMateBounds() { return lastTaskWasMateSearch; }

bool resetTablesForNewGame() {
    if (!joinFinishedSearch()) return false;
    resetHashtable(&localHashtable);
    for (int thread = 0; thread < MAX_SEARCH_THREADS; thread++) {
        for (PawnHashEntry& entry : pawnHashtable[thread]) entry.key = 0;
        for (KingSafetyHashEntry& entry : kingSafetyHashtable[thread]) entry.key = 0;
    }
    // The table holds no mate bounds any more either.
    lastTaskWasMateSearch = false;
    resetGlobalHashtable = 0;
    return true;
}

void getGuiSearchMutex() { pthread_mutex_lock(&guiSearchMutex); }

void releaseGuiSearchMutex() { pthread_mutex_unlock(&guiSearchMutex); }

void setNumberOfThreads(int n) {
    numThreads = n < 1 ? 1 : (n > MAX_SEARCH_THREADS ? MAX_SEARCH_THREADS : n);
}

int getNumberOfThreads() { return numThreads; }

int setHashtableSize(unsigned int megabytes) {
    if (!joinFinishedSearch()) {
        logDebug("### Hashtable size not changed during a search. ###\n");
        return -1;
    }
    int exponent = 0;
    if (megabytes >= 1) {
        exponent = 16;
        for (unsigned int rest = megabytes; rest > 1; rest >>= 1) exponent++;
    }
    const int result = setHashtableExponent(&localHashtable, exponent);
    resetHashtable(&localHashtable);
    return result;
}

Hashtable* getSharedHashtable() { return &localHashtable; }

int initializeModuleCoordination() {
    if (localHashtable.table == nullptr) initializeHashtable(&localHashtable);
    setHashtableExponent(&localHashtable, SHARED_HASHTABLE_EXPONENT);
    resetHashtable(&localHashtable);
    for (Variation& variation : variations) variation.searchStatus = SEARCH_STATUS_FINISHED;
    return 0;
}

int testModuleCoordination() { return 0; }
