# basinmeter's JSON, read back by a JSON parser.
add_test(NAME basinmeter/json-parses
         COMMAND python3 ${CMAKE_SOURCE_DIR}/basinmeter/tests/jsoncheck.py $<TARGET_FILE:basinmeter>
                 ${CMAKE_SOURCE_DIR}/basinmeter/tests/worked-example/in/basin.map)

# The standard output of basinmeter's dialogue case folders, checked
# against its reference model (which leaves out the command line and sums
# beyond a double).
file(GLOB basinmeter_cases LIST_DIRECTORIES true CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/basinmeter/tests/*)
list(FILTER basinmeter_cases EXCLUDE REGEX "/(cli-[^/]*|volume-beyond-double|[^/]*\\.(py|in|table))$")
add_test(NAME basinmeter/reference-model
         COMMAND python3 ${CMAKE_SOURCE_DIR}/basinmeter/tests/reference.py ${basinmeter_cases})
