// The search module's shared flags and its start-up and self-test entries.
#include "search/search.h"

Relaxed<std::uint8_t> resetGlobalHashtable;
Relaxed<std::uint32_t> checkTimeCount;

int initializeModuleSearch() { return 0; }

int testModuleSearch() { return 0; }
