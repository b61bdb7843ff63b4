# Runs a program that must fail: passes when it exits non-zero and printed a
# line matching EXPECT. EMULATOR is the Wine runner, its words joined by "|".
string(REPLACE "|" ";" emulator "${EMULATOR}")
execute_process(COMMAND ${emulator} ${PROGRAM} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
message("${out}")
if(status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} passed, but it must fail")
endif()
if(NOT out MATCHES "${EXPECT}")
  message(FATAL_ERROR "${PROGRAM} failed (${status}) without the line \"${EXPECT}\"\n${err}")
endif()
message("failed as expected (status ${status}): ${CMAKE_MATCH_0}")
