# Fails when a test of the build in BUILD_DIR has no TIMEOUT of its own,
# naming it: without one, a test that hangs would stall the whole run until
# ctest's backstop.
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${CTEST} --show-only=json-v1
  WORKING_DIRECTORY ${BUILD_DIR} OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ctest --show-only failed: ${status}")
endif()
string(JSON count LENGTH "${listing}" tests)

# Each test's object is cut out of the listing and read on its own:
# string(JSON) parses all the text it is given, and a lookup in the whole
# listing for each test grows with the square of their number (4 s here for
# 500 tests, past this test's limit under qemu-user). ctest writes the
# listing with an object of "tests" opening and closing on lines of their
# own at four spaces; the count read above checks the cutting.
string(FIND "${listing}" "\n  \"tests\" :" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the listing of ctest --show-only=json-v1 has no tests")
endif()
string(SUBSTRING "${listing}" ${at} -1 rest)
set(unlimited "")
set(seen 0)
while(TRUE)
  string(FIND "${rest}" "\n    {\n" start)
  if(start EQUAL -1)
    break()
  endif()
  string(SUBSTRING "${rest}" ${start} -1 rest)
  string(FIND "${rest}" "\n    }" end)
  math(EXPR end "${end} + 6")
  string(SUBSTRING "${rest}" 0 ${end} test)
  string(SUBSTRING "${rest}" ${end} -1 rest)
  math(EXPR seen "${seen} + 1")

  string(JSON name GET "${test}" name)
  string(JSON properties ERROR_VARIABLE none GET "${test}" properties)
  set(limited FALSE)
  if(NOT none)
    string(JSON n LENGTH "${properties}")
    math(EXPR p_last "${n} - 1")
    foreach(p RANGE ${p_last})
      string(JSON property GET "${properties}" ${p} name)
      if(property STREQUAL "TIMEOUT")
        set(limited TRUE)
      endif()
    endforeach()
  endif()
  if(NOT limited)
    list(APPEND unlimited ${name})
  endif()
endwhile()
if(NOT seen EQUAL count)
  message(FATAL_ERROR "cut ${seen} tests out of the listing, which holds ${count}: its layout changed")
endif()
if(unlimited)
  list(JOIN unlimited "\n  " names)
  message(FATAL_ERROR "tests without a TIMEOUT:\n  ${names}")
endif()
message(STATUS "all ${count} tests have a time limit")
