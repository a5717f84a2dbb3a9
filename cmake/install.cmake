# Installation and the Debian package of the suite.
#
#   cmake --install build/release --prefix /usr/local
#       the programs in bin/, a man page each in share/man/man1/, the
#       copyright and changelog in share/doc/torsionsuite/
#   cpack --config build/release/CPackConfig.cmake -B build/release/package
#       (or cpack run in the build folder)
#       the Debian package torsionsuite_<version>_<arch>.deb

# Man pages and the changelog go in compressed, as Debian keeps them.
find_program(GZIP gzip REQUIRED)
function(suite_gzip source output)
  add_custom_command(OUTPUT ${output}
                     COMMAND sh -c "gzip -9n -c \"$0\" >\"$1\"" ${source} ${output}
                     DEPENDS ${source} VERBATIM)
endfunction()

file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(compressed "")
foreach(program IN LISTS SUITE_PROGRAMS)
  install(TARGETS ${program} RUNTIME DESTINATION bin)
  suite_gzip(${CMAKE_SOURCE_DIR}/${program}/${program}.1 ${CMAKE_BINARY_DIR}/package/${program}.1.gz)
  list(APPEND compressed ${CMAKE_BINARY_DIR}/package/${program}.1.gz)
  install(FILES ${CMAKE_BINARY_DIR}/package/${program}.1.gz DESTINATION share/man/man1)
endforeach()
suite_gzip(${CMAKE_SOURCE_DIR}/package/changelog ${CMAKE_BINARY_DIR}/package/changelog.gz)
list(APPEND compressed ${CMAKE_BINARY_DIR}/package/changelog.gz)
add_custom_target(compressed ALL DEPENDS ${compressed})
install(FILES ${CMAKE_SOURCE_DIR}/package/copyright ${CMAKE_BINARY_DIR}/package/changelog.gz
        DESTINATION share/doc/torsionsuite)
install(FILES ${CMAKE_SOURCE_DIR}/package/lintian-overrides
        DESTINATION share/lintian/overrides RENAME torsionsuite)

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
# Depends as dpkg-shlibdeps finds it: nothing for the static release
# programs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# mapplot runs rsvg-convert for its PDF and PNG pictures, in the font its
# SVG names; the SVG needs neither.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "librsvg2-bin, fonts-dejavu-core")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
