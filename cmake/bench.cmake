# The timer of bench/run.sh, which builds it and the programs in a release
# build. Built only on request, never installed.
add_executable(benchroundrobin EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/roundrobin.cpp)
