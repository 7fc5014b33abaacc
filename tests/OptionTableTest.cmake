# A mistake in the option table stops the configuration with a message
# naming it, before it can become a rule nobody meant: each case below
# spoils one member of core/options/Options.json and makes the C++ header
# from it (cmake/OptionData.cmake), as the build does. Run with SOURCE_DIR
# and WORK_DIR.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK_DIR}")
file(READ "${SOURCE_DIR}/core/options/Options.json" table)

# Makes the header from `json`; sets `output` to what CMake printed and
# `status` to its exit status.
function(make_header name json)
  file(WRITE "${WORK_DIR}/${name}.json" "${json}")
  file(WRITE "${WORK_DIR}/${name}.cmake" "
cmake_minimum_required(VERSION 3.25)
set(_tessaloom_options_file [==[${WORK_DIR}/${name}.json]==])
include([==[${SOURCE_DIR}/cmake/TessaloomOptions.cmake]==])
include([==[${SOURCE_DIR}/cmake/OptionData.cmake]==])
tessaloom_write_option_data([==[${WORK_DIR}/${name}/options/OptionData.h]==])
")
  execute_process(COMMAND ${CMAKE_COMMAND} -P "${WORK_DIR}/${name}.cmake"
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(REGEX REPLACE "[ \n]+" " " output "${output}") # CMake wraps long messages
  set(output "${output}" PARENT_SCOPE)
  set(status ${status} PARENT_SCOPE)
endfunction()

make_header(table "${table}")
if(NOT status EQUAL 0 OR NOT EXISTS "${WORK_DIR}/table/options/OptionData.h")
  message(FATAL_ERROR "the table as it is makes no header: ${output}")
endif()

# Each case: a name, the member spoilt (its path), its new JSON value, and
# the message.
set(cases
  "unknown_job|options 6 jobs|[\"list\", \"lists\"]|--hex names the job 'lists', which is not among the jobs"
  "out_of_range|options 2 default|200|--line-length needs whole numbers min <= default <= max"
  "unknown_word|options 3 default|\"unix\"|--eol has the default 'unix', which is not among its words"
  "untaken|options 6 jobs|[\"header\"]|--hex is not taken by the value list"
  "chosen_twice|options 13 chooses|\"string\"|two options make the job string, which says no chosen_twice"
  "reason_for_taker|options 6 why_not|{\"list\": \"No.\"}|--hex gives a reason for the job 'list', which takes it"
  "no_value_name|options 2 value|\"\"|--line-length takes a value but names none"
  "unknown_kind|options 2 kind|\"count\"|--line-length has the kind 'count'"
  "repeatable_switch|options 6 repeatable|true|--hex is repeatable, which only an option with a value can be"
)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 name)
  list(GET case 1 member)
  list(GET case 2 value)
  list(GET case 3 message)
  separate_arguments(member UNIX_COMMAND "${member}")
  string(JSON spoilt SET "${table}" ${member} "${value}")
  make_header(${name} "${spoilt}")
  string(FIND "${output}" "${message}" at)
  if(status EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "${name}: expected the message '${message}', got (${status}): ${output}")
  endif()
endforeach()
