# cmake -DEXPECTED=<file> -P cmake/ExpectReports.cmake -- <check command...>
#
# The test of a check: runs the check on a fixture with known faults and
# fails unless the check fails (a non-zero exit) and reports exactly the
# lines of EXPECTED, each at least once and nothing else. A check prints
# its reports one a line before its closing error; matching the output
# alone would pass a check that never fails, and matching some lines alone
# one that drops a kind of report.
cmake_minimum_required(VERSION 3.25)
set(command "")
set(taking OFF)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(index RANGE ${last})
  if(taking)
    list(APPEND command "${CMAKE_ARGV${index}}")
  elseif(CMAKE_ARGV${index} STREQUAL "--")
    set(taking ON)
  endif()
endforeach()
if(NOT command OR NOT EXISTS "${EXPECTED}")
  message(FATAL_ERROR "ExpectReports: give -DEXPECTED=<file> and the check's command after --")
endif()

execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(STRINGS "${EXPECTED}" expected)

# The reports: every line before the check's closing error.
string(REPLACE ";" "," output_lines "${output}")
string(REPLACE "\n" ";" output_lines "${output_lines}")
set(reports "")
foreach(line IN LISTS output_lines)
  if(line MATCHES "^CMake Error")
    break()
  endif()
  if(NOT line STREQUAL "")
    list(APPEND reports "${line}")
  endif()
endforeach()

set(faults "")
if(status EQUAL 0)
  string(APPEND faults "  the check exited with 0 on a tree with faults\n")
endif()
foreach(line ${expected})
  if(NOT line IN_LIST reports)
    string(APPEND faults "  not reported: ${line}\n")
  endif()
endforeach()
foreach(line ${reports})
  if(NOT line IN_LIST expected)
    string(APPEND faults "  reported without cause: ${line}\n")
  endif()
endforeach()
if(faults)
  message(FATAL_ERROR "The check misjudges its fixture:\n${faults}Its output:\n${output}")
endif()
message(STATUS "The check fails on its fixture with exactly the expected reports")
