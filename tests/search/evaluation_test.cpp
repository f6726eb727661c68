#include "search/evaluation.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "board/bitboard.h"
#include "tests/test_support.h"


