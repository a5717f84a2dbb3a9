# mapbasins against a second implementation of its definitions, on generated
# maps of several grids, both angle conventions, repeats and missing cells.
add_test(NAME mapbasins/reference-model
         COMMAND python3 ${CMAKE_SOURCE_DIR}/mapbasins/tests/reference.py $<TARGET_FILE:mapbasins>
                 150 1)
add_test(NAME mapbasins/local-minima-of-the-example-maps
         COMMAND bash ${CMAKE_SOURCE_DIR}/mapbasins/tests/localminima.sh $<TARGET_FILE:mapbasins>
                 ${CMAKE_SOURCE_DIR}/gridfuse/examples)
