# Fails when a source file differs from what clang-format makes of it:
# "cmake -DSOURCE_DIR=... -P formatcheck.cmake". In a git checkout it checks
# the tracked sources, elsewhere every source below the project's folders.
find_program(CLANG_FORMAT NAMES clang-format)
if(NOT CLANG_FORMAT)
  message(FATAL_ERROR "clang-format not found (Debian: apt-get install clang-format)")
endif()

set(files "")
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS ${SOURCE_DIR}/.git)
  execute_process(COMMAND ${GIT_EXECUTABLE} ls-files -- "*.cpp" "*.h"
    WORKING_DIRECTORY ${SOURCE_DIR}
    RESULT_VARIABLE code OUTPUT_VARIABLE listed ERROR_QUIET)
  if(code EQUAL 0)
    string(REGEX REPLACE "\n$" "" listed "${listed}")
    if(NOT listed STREQUAL "")
      string(REPLACE "\n" ";" files "${listed}")
    endif()
  endif()
endif()
if(files STREQUAL "")
  foreach(folder board evaluation search frontend bench generators tests)
    file(GLOB_RECURSE found RELATIVE ${SOURCE_DIR}
      ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h)
    list(APPEND files ${found})
  endforeach()
endif()
if(files STREQUAL "")
  message(FATAL_ERROR "no sources found below ${SOURCE_DIR}")
endif()

list(LENGTH files count)
execute_process(COMMAND ${CLANG_FORMAT} --style=file --dry-run -Werror ${files}
  WORKING_DIRECTORY ${SOURCE_DIR}
  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "${err}${out}\nUnformatted sources: run clang-format -i on the files above.")
endif()
message("${count} sources formatted")
