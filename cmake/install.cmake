# Installation and the Debian package of the suite.
#
#   cmake --install build/release --prefix /usr/local
#       the programs in bin/, a man page each in share/man/man1/
#   cpack --config build/release/CPackConfig.cmake -B build/release/package
#       (or cpack run in the build folder)
#       the Debian package torsionsuite_<version>_<arch>.deb

set(suite_programs "")
foreach(program IN LISTS SUITE_PROGRAMS)
  if(TARGET ${program})
    list(APPEND suite_programs ${program})
    install(TARGETS ${program} RUNTIME DESTINATION bin)
    if(EXISTS ${CMAKE_SOURCE_DIR}/man/${program}.1)
      install(FILES ${CMAKE_SOURCE_DIR}/man/${program}.1 DESTINATION share/man/man1)
    endif()
  endif()
endforeach()

# The timer of bench/run.sh. Built only on request, never installed.
add_executable(benchroundrobin EXCLUDE_FROM_ALL bench/roundrobin.cpp)

set(CPACK_PACKAGE_NAME torsionsuite)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Torsion map tools maintainers <maintainers@torsionsuite.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "console programs that merge, measure and weigh torsion energy maps")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "gridfuse merges phi/psi energy maps by lowest energy, basinmeter measures\nthe region of a map below an energy cutoff, spinfuse merges optical rotation\nmaps, gridpop and torsionpop turn energies into thermal populations,
mapplot draws maps, mapbasins finds the basins of a map, their populations
and the barriers between them.")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
# The release programs are linked statically and depend on no package (a
# package of the sanitizer build serves the package test only).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)

if(SUITE_TESTS)
  # The man pages render without a warning from the formatter.
  foreach(program IN LISTS suite_programs)
    if(EXISTS ${CMAKE_SOURCE_DIR}/man/${program}.1)
      add_test(NAME man/${program}
               COMMAND bash ${CMAKE_SOURCE_DIR}/man/check.sh ${CMAKE_SOURCE_DIR}/man/${program}.1)
    endif()
  endforeach()
  # The package, built into the build tree (nothing is installed on the
  # machine), holds every program in usr/bin and its page in
  # usr/share/man/man1.
  add_test(NAME package/deb
           COMMAND sh -c [=[
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
build=$0
cpack --config "$build/CPackConfig.cmake" -B "$tmp" >"$tmp/log" 2>&1 || { cat "$tmp/log"; exit 1; }
deb=$(ls "$tmp"/*.deb) || exit 1
dpkg-deb -c "$deb" >"$tmp/list" || exit 1
cat "$tmp/list"
for p in "$@"; do
    grep -q " \./usr/bin/$p\$" "$tmp/list" || { echo "no program $p in $deb"; exit 1; }
    grep -q " \./usr/share/man/man1/$p\.1\$" "$tmp/list" || { echo "no man page $p.1 in $deb"; exit 1; }
done
]=] ${CMAKE_BINARY_DIR} ${suite_programs})
  set_tests_properties(package/deb PROPERTIES RESOURCE_LOCK package)
endif()
