# Runs the layering check on one fixture tree and compares with the tree's expected.txt:
#   cmake -DCHECK=<check_layering.cmake> -DFIXTURE=<tree> -P run_case.cmake
# expected.txt: "exit: pass" or "exit: fail", then lines that must each appear in the check's output
# as they stand (lines starting with # are notes).
cmake_minimum_required(VERSION 3.25)

file(STRINGS "${FIXTURE}/expected.txt" expected)
list(FILTER expected EXCLUDE REGEX "^#")
list(POP_FRONT expected outcome)
if(NOT outcome MATCHES "^exit: (pass|fail)$")
  message(FATAL_ERROR "${FIXTURE}/expected.txt: the first line is \"exit: pass\" or \"exit: fail\"")
endif()
set(want ${CMAKE_MATCH_1})

execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${FIXTURE} -P ${CHECK}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${out}")

set(wrong)
if(want STREQUAL "pass" AND NOT rc EQUAL 0)
  list(APPEND wrong "the check failed (${rc}); it should pass")
elseif(want STREQUAL "fail" AND rc EQUAL 0)
  list(APPEND wrong "the check passed; it should fail")
endif()
foreach(line IN LISTS expected)
  string(FIND "${out}" "${line}" at)
  if(at EQUAL -1)
    list(APPEND wrong "missing from the output: ${line}")
  endif()
endforeach()
if(wrong)
  list(JOIN wrong "\n  " text)
  message(FATAL_ERROR "${FIXTURE}:\n  ${text}")
endif()
