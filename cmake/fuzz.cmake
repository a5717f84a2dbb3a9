# Bad-input runs.
#
# - libFuzzer targets for the parsing routines of the common library
#   (fuzz_get_line, fuzz_maprow, fuzz_columnfile), built when the compiler
#   is Clang and the build uses the sanitizers (the test preset);
# - procfuzz, a driver that runs every program as a whole process on
#   generated and mutated input files, command lines and dialogues, one run
#   in five with a read error or a signal injected by strace where strace is
#   found, every file a run writes bounded by a file size limit; mapplot's
#   pictures (SVG only) are checked for their form and their coordinates,
#   samplemap's maps and profiles row by row against a model of its binning.
#
# With the tests on, a bounded run of both is part of CTest (label "fuzz").
# fuzz/long.sh runs them for longer.

# Bounds of the smoke runs; -D on the cmake command line changes them.
if(NOT DEFINED SUITE_FUZZ_SMOKE_SECONDS)
  set(SUITE_FUZZ_SMOKE_SECONDS 20) # of each libFuzzer target
endif()
if(NOT DEFINED SUITE_PROCFUZZ_SMOKE_RUNS)
  set(SUITE_PROCFUZZ_SMOKE_RUNS 800) # of each program
endif()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)

# The process-level driver is an ordinary program of the build; what it runs
# are the programs themselves, with whatever sanitizers they were built with.
add_executable(procfuzz fuzz/procfuzz.cpp fuzz/generate.cpp fuzz/model.cpp fuzz/samplemap.cpp
                        fuzz/mapplot.cpp)
foreach(program IN LISTS SUITE_PROGRAMS)
  suite_fuzz_test(fuzz/process/${program}
                  COMMAND procfuzz --runs ${SUITE_PROCFUZZ_SMOKE_RUNS} --seed 1
                  --save ${CMAKE_BINARY_DIR}/fuzz/procfuzz-failures
                  ${program}=$<TARGET_FILE:${program}>)
endforeach()

if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND SUITE_SANITIZE)
  # The library again, with the coverage feedback that libFuzzer needs.
  get_target_property(common_sources common SOURCES)
  add_library(common_fuzz STATIC ${common_sources})
  target_include_directories(common_fuzz PUBLIC common)
  target_compile_definitions(common_fuzz PRIVATE SUITE_VERSION="${PROJECT_VERSION}")
  target_compile_options(common_fuzz PRIVATE -fsanitize=fuzzer-no-link)

  foreach(target get_line maprow columnfile)
    add_executable(fuzz_${target} fuzz/fuzz_${target}.cpp)
    target_link_libraries(fuzz_${target} PRIVATE common_fuzz)
    target_compile_options(fuzz_${target} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${target} PRIVATE -fsanitize=fuzzer)
    # New inputs go to a corpus in the build tree; the seeds stay as they are.
    suite_fuzz_test(fuzz/lib/${target}
      COMMAND sh -c "mkdir -p corpus-${target} artifacts && exec \"$0\" -seed=1 -max_total_time=${SUITE_FUZZ_SMOKE_SECONDS} -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix=artifacts/${target}- corpus-${target} \"$1\""
              $<TARGET_FILE:fuzz_${target}> ${CMAKE_SOURCE_DIR}/fuzz/seeds/${target}
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz TIMEOUT 300)
  endforeach()
endif()

# The driver itself must notice a program that fails: one that leaves half an
# output file and ends with status 1 without a message.
suite_fuzz_test(fuzz/process/notices-a-broken-program
                COMMAND procfuzz --runs 20 --seed 1 --save ${CMAKE_BINARY_DIR}/fuzz/broken-failures
                        gridpop=${CMAKE_SOURCE_DIR}/fuzz/broken-program.sh
                WILL_FAIL)

# And the checks of what the newer programs write: a mapplot whose picture
# holds a coordinate that is not a number, a samplemap whose map holds an
# inf, each otherwise a success; the tests pass when procfuzz names the
# number.
suite_fuzz_test(fuzz/process/notices-a-picture-coordinate
                COMMAND procfuzz --runs 20 --seed 1 --inject 0
                        --save ${CMAKE_BINARY_DIR}/fuzz/nan-picture-failures
                        mapplot=${CMAKE_SOURCE_DIR}/fuzz/nan-picture.sh)
set_tests_properties(fuzz/process/notices-a-picture-coordinate PROPERTIES
                     PASS_REGULAR_EXPRESSION "\"nan\", not a finite number, in y1=\"nan\"")
suite_fuzz_test(fuzz/process/notices-an-inf-free-energy
                COMMAND procfuzz --runs 20 --seed 1 --inject 0
                        --save ${CMAKE_BINARY_DIR}/fuzz/inf-map-failures
                        samplemap=${CMAKE_SOURCE_DIR}/fuzz/inf-map.sh)
set_tests_properties(fuzz/process/notices-an-inf-free-energy PROPERTIES
                     PASS_REGULAR_EXPRESSION "10.0 0.0 inf\": a number that is not finite")

# And a program that ignores read errors, which only the injected faults
# show: the test passes when procfuzz finds a run that ended with status 0
# after one. Without strace procfuzz injects nothing, and there is no test.
find_program(SUITE_STRACE strace)
if(SUITE_STRACE)
  suite_fuzz_test(fuzz/process/notices-ignored-read-errors
                  COMMAND procfuzz --runs 20 --seed 1 --inject 100
                          --save ${CMAKE_BINARY_DIR}/fuzz/ignored-read-errors
                          mapbasins=${CMAKE_SOURCE_DIR}/fuzz/ignores-read-errors.sh)
  set_tests_properties(fuzz/process/notices-ignored-read-errors PROPERTIES
                       PASS_REGULAR_EXPRESSION "status 0 after a read error")
endif()
