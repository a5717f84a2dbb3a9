# The helpers of every folder's CMakeLists.txt: a program, its checks and the
# unit tests of its modules, one line each.
#
#   suite_program(NAME [PARTS SOURCE...])
#       the program NAME from its folder's main.cpp, linked against the
#       common library and the library NAME_parts of its other modules
#       (PARTS), which its unit tests link too; with the tests on, a test per
#       golden case of NAME/tests/ (a case folder or a row of a table) and
#       one of its man page NAME/NAME.1
#   suite_check(NAME SCRIPT ARG... [TIMEOUT S] [SKIPPABLE])
#       the test NAME: the script SCRIPT, a path from the calling folder
#       (bash for .sh, python3 for .py), run with the arguments ARG; a limit
#       of S seconds; with SKIPPABLE, status 77 is a skip (a tool it needs,
#       such as Chromium, is missing)
#   suite_unit_tests(PROGRAM SOURCE...)
#       GoogleTest tests of the program's modules, one test per TEST
#   suite_fuzz_test(NAME COMMAND ... [WORKING_DIRECTORY DIR] [TIMEOUT S]
#                   [WILL_FAIL])
#       a bounded fuzz run, label "fuzz"
#
# Without the tests (SUITE_TESTS off) the test helpers add nothing.

set(SUITE_HARNESS ${CMAKE_CURRENT_LIST_DIR}/../tests)

function(suite_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "PARTS")
  add_executable(${name} main.cpp)
  if(arg_PARTS)
    add_library(${name}_parts STATIC ${arg_PARTS})
    target_include_directories(${name}_parts PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name}_parts PUBLIC common)
    target_link_libraries(${name} PRIVATE ${name}_parts)
  endif()
  target_link_libraries(${name} PRIVATE common)
  # Loading and linking shared libraries costs a run more than its work: the
  # programs are linked statically, as position-independent executables so
  # that they keep their random load address. (The sanitizer runtimes want
  # shared libraries.)
  if(NOT SUITE_SANITIZE)
    target_link_options(${name} PRIVATE -static-pie)
  endif()
  if(SUITE_TESTS)
    suite_golden_cases(${name})
    add_test(NAME man/${name} COMMAND bash ${SUITE_HARNESS}/mancheck.sh
                                      ${CMAKE_CURRENT_SOURCE_DIR}/${name}.1)
  endif()
endfunction()

function(suite_golden_cases program)
  set(dir ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  file(GLOB cases LIST_DIRECTORIES true CONFIGURE_DEPENDS ${dir}/*)
  foreach(case IN LISTS cases)
    # A folder of a case; NAME.in folders hold the inputs of a table.
    if(IS_DIRECTORY ${case} AND NOT case MATCHES "\\.in$")
      get_filename_component(casename ${case} NAME)
      add_test(NAME ${program}/${casename}
               COMMAND bash ${SUITE_HARNESS}/golden.sh $<TARGET_FILE:${program}> ${case})
    endif()
  endforeach()
  # A row of a table of cases: the lines "case NAME: ...". Only the names
  # are taken from the text: a whole line in a cmake list would split at a
  # semicolon and swallow the lines after an unmatched bracket.
  file(GLOB tables CONFIGURE_DEPENDS ${dir}/*.table)
  foreach(table IN LISTS tables)
    file(READ ${table} text)
    string(REGEX MATCHALL "(^|\n)case [^:; \n]+:" heads "${text}")
    foreach(head IN LISTS heads)
      string(REGEX REPLACE "^\n?case (.*):$" "\\1" case "${head}")
      add_test(NAME ${program}/${case}
               COMMAND python3 ${SUITE_HARNESS}/goldentable.py $<TARGET_FILE:${program}>
                       ${table} ${case})
    endforeach()
  endforeach()
endfunction()

function(suite_check name script)
  if(NOT SUITE_TESTS)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 2 arg "SKIPPABLE" "TIMEOUT" "")
  if(script MATCHES "\\.py$")
    set(interpreter python3)
  else()
    set(interpreter bash)
  endif()
  add_test(NAME ${name} COMMAND ${interpreter} ${CMAKE_CURRENT_SOURCE_DIR}/${script}
                                ${arg_UNPARSED_ARGUMENTS})
  if(arg_TIMEOUT)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${arg_TIMEOUT})
  endif()
  if(arg_SKIPPABLE)
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
  endif()
endfunction()

function(suite_unit_tests program)
  if(NOT SUITE_TESTS)
    return()
  endif()
  add_executable(${program}_tests ${ARGN})
  target_link_libraries(${program}_tests PRIVATE ${program}_parts GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${program}_tests TEST_PREFIX ${program}/ DISCOVERY_TIMEOUT 60)
endfunction()

function(suite_fuzz_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "WILL_FAIL" "WORKING_DIRECTORY;TIMEOUT" "COMMAND")
  if(NOT arg_WORKING_DIRECTORY)
    set(arg_WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 600)
  endif()
  add_test(NAME ${name} COMMAND ${arg_COMMAND} WORKING_DIRECTORY ${arg_WORKING_DIRECTORY})
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT ${arg_TIMEOUT})
  if(arg_WILL_FAIL)
    set_tests_properties(${name} PROPERTIES WILL_FAIL TRUE)
  endif()
endfunction()
