# Reads the ranges, defaults and rules between options from the core's
# headers into TessaloomRules.cmake, so that tessaloom_embed() states none
# of them itself. Included by the top-level CMakeLists.txt; the file it
# writes is installed with the package.
set(core_format ${CMAKE_CURRENT_LIST_DIR}/../core/format)
file(READ ${core_format}/SaveOptions.h declaration)
file(READ ${core_format}/OptionRules.h rules)

string(REGEX MATCH "MaxValuesPerLine = ([0-9]+)" _ "${declaration}")
set(TESSALOOM_MAX_LINE_LENGTH ${CMAKE_MATCH_1})
string(REGEX MATCH "MaxPadFileBoundary = ([0-9]+)" _ "${declaration}")
set(TESSALOOM_MAX_PAD_FILE ${CMAKE_MATCH_1})
string(REGEX MATCH "DefaultDataType = \"([^\"]+)\"" _ "${declaration}")
set(TESSALOOM_DEFAULT_TYPE ${CMAKE_MATCH_1})

# CharacterTypes[] = {"char", "signed char", ...};
string(REGEX MATCH "CharacterTypes\\[\\] = {([^}]*)}" _ "${rules}")
string(REGEX MATCHALL "\"[^\"]+\"" quoted "${CMAKE_MATCH_1}")
string(REPLACE "\"" "" TESSALOOM_CHARACTER_TYPES "${quoted}")

# CharacterTypeForms[] = {"string", "object"};
string(REGEX MATCH "CharacterTypeForms\\[\\] = {([^}]*)}" _ "${rules}")
string(REGEX MATCHALL "\"[^\"]+\"" quoted "${CMAKE_MATCH_1}")
string(REPLACE "\"" "" TESSALOOM_CHARACTER_TYPE_FORMS "${quoted}")

# OptionClashes[] = { {"hex", "string", "Why"}, ... };
string(REGEX MATCH "OptionClashes\\[\\] = {(.*)};" _ "${rules}")
string(REGEX MATCHALL "{\"[a-z-]+\", \"[a-z-]+\", \"[^\"]+\"}" clashes "${CMAKE_MATCH_1}")
set(TESSALOOM_OPTION_CLASHES "")
foreach(clash IN LISTS clashes)
  string(REGEX REPLACE "{\"([a-z-]+)\", \"([a-z-]+)\", \"([^\"]+)\"}" "\\1|\\2|\\3" clash "${clash}")
  list(APPEND TESSALOOM_OPTION_CLASHES "${clash}")
endforeach()

if(NOT TESSALOOM_MAX_LINE_LENGTH OR NOT TESSALOOM_MAX_PAD_FILE OR NOT TESSALOOM_DEFAULT_TYPE
   OR NOT TESSALOOM_CHARACTER_TYPES OR NOT TESSALOOM_CHARACTER_TYPE_FORMS OR NOT TESSALOOM_OPTION_CLASHES)
  message(FATAL_ERROR "core/format/SaveOptions.h or OptionRules.h no longer states the limits and rules "
                      "in the form read by cmake/ReadCoreRules.cmake")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/TessaloomRules.cmake.in ${CMAKE_CURRENT_BINARY_DIR}/cmake/TessaloomRules.cmake @ONLY)
include(${CMAKE_CURRENT_BINARY_DIR}/cmake/TessaloomRules.cmake)
