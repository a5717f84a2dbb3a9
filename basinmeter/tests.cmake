# basinmeter's JSON, read back by a JSON parser.
add_test(NAME basinmeter/json-parses
         COMMAND python3 ${CMAKE_SOURCE_DIR}/basinmeter/tests/jsoncheck.py $<TARGET_FILE:basinmeter>
                 ${CMAKE_SOURCE_DIR}/basinmeter/tests/worked-example/in/basin.map)
