# Runs "PROGRAM -m" in a fresh WORKDIR and checks its whole output, in
# order, its exit code and that the log file was written.
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
# The Test self-test reads its suite from the working directory.
file(COPY ${CMAKE_CURRENT_LIST_DIR}/../moduletest.pgn DESTINATION ${WORKDIR})
execute_process(COMMAND ${PROGRAM} -m WORKING_DIRECTORY ${WORKDIR}
  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}")
if(NOT code EQUAL 0)
  message(FATAL_ERROR "exit code ${code}: ${err}")
endif()
# Every position of the self-test suite must be solved; its search lines
# vary from run to run and are left out of the comparison.
string(REGEX MATCH "\nTestsuite 'moduletest\\.pgn': ([0-9]+)/([0-9]+) solved, [0-9,]+ nodes\nNot solved: \n"
       summary "${out}")
if(summary STREQUAL "" OR NOT CMAKE_MATCH_1 EQUAL CMAKE_MATCH_2 OR CMAKE_MATCH_2 LESS 10)
  message(FATAL_ERROR "not every position of moduletest.pgn was solved")
endif()
string(REGEX REPLACE "\nProcessing file 'moduletest\\.pgn'.*\nNot solved: \n" "" out "${out}")
set(expected "")
foreach(module Io Tools Coordination Bitboard Position Fen Movegeneration Hash Matesearch Search Pgn Evaluation Xboard Test)
  string(APPEND expected "Module ${module} tested successfully.\n")
endforeach()
string(APPEND expected "\nModuletest finished successfully.\nMain thread terminated.\n")
if(NOT out STREQUAL expected)
  message(FATAL_ERROR "expected:\n${expected}")
endif()
if(NOT EXISTS ${WORKDIR}/corvane.log)
  message(FATAL_ERROR "corvane.log was not written")
endif()
