# Tests of mapplot beyond its golden cases: the pictures are well-formed XML,
# the contour lines enclose the right grid points, a failed write leaves no
# file behind, and a browser renders the picture of the example map.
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
add_test(NAME mapplot/write-failure-leaves-nothing
         COMMAND bash ${mapplot_dir}/tests/writefail.sh $<TARGET_FILE:mapplot>
                 ${mapplot_dir}/examples/ala2_merged.map)
add_test(NAME mapplot/render-chromium
         COMMAND bash ${mapplot_dir}/tests/render.sh $<TARGET_FILE:mapplot>
                 ${mapplot_dir}/examples/ala2_merged.map)
set_tests_properties(mapplot/render-chromium PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180)
add_test(NAME mapplot/render-chromium-basins
         COMMAND bash ${mapplot_dir}/tests/render.sh $<TARGET_FILE:mapplot>
                 ${mapplot_dir}/examples/ala2_merged.map "" --basins --range -180)
set_tests_properties(mapplot/render-chromium-basins PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180)
add_test(NAME mapplot/extremes-drawn-finite
         COMMAND bash ${mapplot_dir}/tests/extremes.sh $<TARGET_FILE:mapplot>)
add_test(NAME mapplot/conventions-repeats-range-basins
         COMMAND bash ${mapplot_dir}/tests/conventions.sh $<TARGET_FILE:mapplot>
                 $<TARGET_FILE:spinfuse> ${mapplot_dir}/examples/ala2_merged.map
                 ${CMAKE_SOURCE_DIR}/spinfuse/examples)
