# Run by ctest (through a test include file, see tevra_test_executable): lists the test suites of
# one GoogleTest executable and writes a ctest file with one test per suite, which runs the
# suite's tests together in one process of their own (`--gtest_filter=<suite>.*`).
#
# A process per suite instead of per test: a sanitizer build's process spends about a quarter of a
# second starting and, at its exit, having LeakSanitizer scan its globals (the undefined-behaviour
# checks' data alone is tens of megabytes an executable), which over thousands of tests was most
# of the whole run's time. The tests of a suite share a fixture written to be set up again and
# again, so they are run together; every suite still starts from a fresh process, and the
# executables also run whole (<name>.AllInOneProcess) to check what crosses suites.
#
# Variables: TEST_EXECUTABLE, TEST_PREFIX (the executable's name), TEST_LABEL, TEST_HOME,
# TEST_TIMEOUT, TEST_WORKING_DIRECTORY, TEST_DISCOVERY_TIMEOUT, CTEST_FILE.

execute_process(
  COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${TEST_WORKING_DIRECTORY}"
  TIMEOUT ${TEST_DISCOVERY_TIMEOUT}
  RESULT_VARIABLE _result
  OUTPUT_VARIABLE _output
  ERROR_VARIABLE _errors)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${_result}):\n${_output}\n${_errors}")
endif()

# A suite line is "Suite." (a typed or parameterised one may add "  # TypeParam = ..."), each of
# its tests follows indented. A suite whose tests are all disabled is added disabled, as
# GoogleTest would skip every one of them.
string(REPLACE ";" "\\;" _output "${_output}")
string(REPLACE "\n" ";" _lines "${_output}")
set(_suites "")
set(_suite "")
foreach(_line IN LISTS _lines)
  if(_line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(_suite "${CMAKE_MATCH_1}")
    list(APPEND _suites "${_suite}")
    set(_enabled_${_suite} FALSE)
  elseif(_line MATCHES "^  ([^ ]+)" AND _suite)
    if(NOT CMAKE_MATCH_1 MATCHES "^DISABLED_" AND NOT _suite MATCHES "(^|/)DISABLED_")
      set(_enabled_${_suite} TRUE)
    endif()
  endif()
endforeach()

set(_script "")
foreach(_suite IN LISTS _suites)
  set(_name "${TEST_PREFIX}.${_suite}")
  string(APPEND _script
    "add_test([==[${_name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${_suite}.*]==])\n"
    "set_tests_properties([==[${_name}]==] PROPERTIES LABELS [==[${TEST_LABEL}]==]"
    " ENVIRONMENT [==[HOME=${TEST_HOME}]==] TIMEOUT ${TEST_TIMEOUT}"
    " WORKING_DIRECTORY [==[${TEST_WORKING_DIRECTORY}]==])\n")
  if(NOT _enabled_${_suite})
    string(APPEND _script "set_tests_properties([==[${_name}]==] PROPERTIES DISABLED TRUE)\n")
  endif()
endforeach()
file(WRITE "${CTEST_FILE}" "${_script}")
