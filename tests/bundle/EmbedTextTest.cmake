# Stage 0 (tessaloom-stage0, the core's formatter) and the CMake script that
# stands in for it where the build cannot run it (core/stage0/EmbedText.cmake)
# write the same bytes: for every run-time file the core embeds, and for
# texts made to fall on the formatter's edges (every escape, a piece of 128
# bytes that ends on a line break, a text of one piece and of one byte, a
# header whose name is no identifier). The script refuses what it cannot
# spell as the formatter does.
#
#   cmake -D STAGE0=<program> -D SCRIPT=<EmbedText.cmake> -D RUNTIME_FILES=<files>
#         -D WORK_DIR=<folder> -P EmbedTextTest.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/in" "${WORK_DIR}/stage0" "${WORK_DIR}/script")

set(printable "")
foreach(code RANGE 32 126)
  string(ASCII ${code} c)
  string(APPEND printable "${c}")
endforeach()
# 127 bytes and a line break, so the first piece ends on it; then a trigraph,
# escapes side by side and a tab; 256 bytes in all, two whole pieces.
string(SUBSTRING "${printable}${printable}" 0 127 edges)
string(APPEND edges "\n??=\"\\\\?\t\"\"\n${printable}${printable}")
string(SUBSTRING "${edges}" 0 256 edges)
file(WRITE "${WORK_DIR}/in/edges.txt" "${edges}")
file(WRITE "${WORK_DIR}/in/one.txt" "?")
file(WRITE "${WORK_DIR}/in/short.txt" "static int x; /* a line */\n")

set(inputs "${WORK_DIR}/in/edges.txt" "${WORK_DIR}/in/one.txt" "${WORK_DIR}/in/short.txt" ${RUNTIME_FILES})
set(faults "")
foreach(input IN LISTS inputs)
  get_filename_component(stem "${input}" NAME_WE)
  set(name ${stem}Text)
  set(header ${stem}Text.h)
  if(stem STREQUAL "short")
    set(header "short text-1.h") # the guard of a name that is no identifier
  endif()
  execute_process(COMMAND "${STAGE0}" "${input}" ${name} "${WORK_DIR}/stage0/${name}.c" "${WORK_DIR}/stage0/${header}"
                  RESULT_VARIABLE status ERROR_VARIABLE error)
  if(NOT status EQUAL 0)
    list(APPEND faults "stage 0 failed on ${input}: ${error}")
    continue()
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -D "INPUT=${input}" -D NAME=${name}
                          -D "OUT_C=${WORK_DIR}/script/${name}.c" -D "OUT_H=${WORK_DIR}/script/${header}" -P "${SCRIPT}"
                  RESULT_VARIABLE status ERROR_VARIABLE error)
  if(NOT status EQUAL 0)
    list(APPEND faults "the script failed on ${input}: ${error}")
    continue()
  endif()
  foreach(output ${name}.c ${header})
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK_DIR}/stage0/${output}"
                            "${WORK_DIR}/script/${output}" RESULT_VARIABLE differ)
    if(NOT differ EQUAL 0)
      list(APPEND faults "${output} of ${input} differs: stage0/ and script/ in ${WORK_DIR}")
    endif()
  endforeach()
endforeach()

string(ASCII 195 169 e_acute)
string(ASCII 1 control)
foreach(refused "a\r\nb\r\n" "caf${e_acute}\n" "${control}" "")
  file(WRITE "${WORK_DIR}/in/refused.txt" "${refused}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -D "INPUT=${WORK_DIR}/in/refused.txt" -D NAME=refused
                          -D "OUT_C=${WORK_DIR}/script/refused.c" -D "OUT_H=${WORK_DIR}/script/refused.h" -P "${SCRIPT}"
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(status EQUAL 0 OR EXISTS "${WORK_DIR}/script/refused.c")
    list(APPEND faults "the script took a text it cannot spell: [${refused}]")
  endif()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "stage 0 and its script disagree:\n  ${text}")
endif()
