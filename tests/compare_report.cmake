# SPDX-License-Identifier: MIT
# cmake -DPROGRAM=... -DARGS=a,b -DEXPECTED=file -DOUTPUT=file -P compare_report.cmake: runs the
# program with the words of ARGS and fails unless its standard output is the expected file byte
# for byte and its status 0; a differing report is left in OUTPUT.
string(REPLACE "," ";" ARGS "${ARGS}")
execute_process(COMMAND ${PROGRAM} ${ARGS} OUTPUT_VARIABLE report RESULT_VARIABLE status)
file(READ ${EXPECTED} expected)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ${ARGS} ended with status ${status}")
endif()
if(NOT report STREQUAL expected)
    file(WRITE ${OUTPUT} "${report}")
    message(FATAL_ERROR "${PROGRAM} ${ARGS}: the report differs from ${EXPECTED}; it is in ${OUTPUT}")
endif()
