# Tests of mapplot beyond its golden cases: the picture of the example map is
# well-formed XML, its contour lines enclose the right grid points, and a
# browser renders it.
set(mapplot_dir ${CMAKE_SOURCE_DIR}/mapplot)

add_test(NAME mapplot/xml-example
         COMMAND bash ${mapplot_dir}/tests/xmlcheck.sh $<TARGET_FILE:mapplot>
                 ${mapplot_dir}/examples/ala2_merged.map)
add_test(NAME mapplot/xml-rotation
         COMMAND bash ${mapplot_dir}/tests/xmlcheck.sh $<TARGET_FILE:mapplot>
                 ${mapplot_dir}/tests/rotation-plateau/in/rot.or -r)
add_test(NAME mapplot/contours-enclose-basin
         COMMAND bash ${mapplot_dir}/tests/contours.sh $<TARGET_FILE:mapplot>
                 ${mapplot_dir}/tests/contour-basin.map)
add_test(NAME mapplot/render-chromium
         COMMAND bash ${mapplot_dir}/tests/render.sh $<TARGET_FILE:mapplot>
                 ${mapplot_dir}/examples/ala2_merged.map)
set_tests_properties(mapplot/render-chromium PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180)
