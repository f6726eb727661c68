# Runs "PROGRAM --signature" and compares the node count it prints with the
# number in SIGNATURE. A change of the search's behaviour changes the count;
# the commit that makes it updates the file.
execute_process(COMMAND ${PROGRAM} --signature
  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "exit code ${code}: ${err}")
endif()
file(READ ${SIGNATURE} expected)
string(STRIP "${expected}" expected)
string(STRIP "${out}" out)
if(NOT out STREQUAL expected)
  message(FATAL_ERROR "search signature ${out}, expected ${expected} (${SIGNATURE})")
endif()
message("Bench: ${out}")
