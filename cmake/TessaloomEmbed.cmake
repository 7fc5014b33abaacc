# tessaloom_embed(<target> <input> [NAME <name>] [TYPE <type>] [CONST] [HEX]
#                 [ALIGN] [STRING] [LINE_LENGTH <n>] [PAD_FILE <n>]
#                 [OUTPUT_DIR <dir>])
#
# Converts <input> at build time with tessaloom-cli into <dir>/<name>.c, the
# array, and <dir>/<name>.h, its declaration with the length, for C and C++.
# Adds both to <target> and <dir> to <target>'s private include directories.
# The conversion runs again when <input> or the tool changes, and only then.
#
#   <input>     relative to the current source directory
#   NAME        the array's name and the files' base name; default: the
#               input's file name made into a C identifier (logo.png gives
#               logo_png)
#   OUTPUT_DIR  relative to the current binary directory; default:
#               ${CMAKE_CURRENT_BINARY_DIR}/tessaloom
#   TYPE, CONST, HEX, ALIGN, STRING, LINE_LENGTH, PAD_FILE
#               tessaloom-cli's --type, --const, --hex, --align, --string,
#               --line-length and --pad-file (STRING: one string literal,
#               much faster to compile; not with HEX)
#
# The generated .c file is C: the project must enable C, for example with
# project(MyApp LANGUAGES C CXX). Call the function in the directory that
# creates <target>. The files use LF line breaks.
function(tessaloom_embed target input)
  # Every keyword but NAME and OUTPUT_DIR stands for the tessaloom-cli option
  # of the same name in lower case with '-' for '_' (LINE_LENGTH is
  # --line-length): a new option is one more word in one of these lists.
  set(switches CONST HEX ALIGN STRING)
  set(valued TYPE LINE_LENGTH PAD_FILE)

  cmake_parse_arguments(PARSE_ARGV 2 arg "${switches}" "NAME;OUTPUT_DIR;${valued}" "")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tessaloom_embed: unknown arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(arg_KEYWORDS_MISSING_VALUES)
    message(FATAL_ERROR "tessaloom_embed: no value given for ${arg_KEYWORDS_MISSING_VALUES}")
  endif()
  if(NOT TARGET Tessaloom::tessaloom-cli)
    message(FATAL_ERROR "tessaloom_embed: Tessaloom::tessaloom-cli is not known here; "
                        "call find_package(Tessaloom) or add Tessaloom's source directory first")
  endif()
  if(NOT TARGET ${target})
    message(FATAL_ERROR "tessaloom_embed: no target named '${target}'")
  endif()
  get_target_property(target_dir ${target} SOURCE_DIR)
  if(NOT target_dir STREQUAL CMAKE_CURRENT_SOURCE_DIR)
    # A generated source only gets its rule in the directory that builds it.
    message(FATAL_ERROR "tessaloom_embed: call it in the directory that creates '${target}' (${target_dir})")
  endif()
  get_property(languages GLOBAL PROPERTY ENABLED_LANGUAGES)
  if(NOT C IN_LIST languages)
    message(FATAL_ERROR "tessaloom_embed: the generated array is C; enable C in the project, "
                        "for example project(<name> LANGUAGES C CXX)")
  endif()

  cmake_path(ABSOLUTE_PATH input BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE
             OUTPUT_VARIABLE input_path)
  if(DEFINED arg_NAME)
    set(name "${arg_NAME}")
  else()
    cmake_path(GET input_path FILENAME name)
    string(MAKE_C_IDENTIFIER "${name}" name)
  endif()
  if(NOT name MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    message(FATAL_ERROR "tessaloom_embed: NAME '${name}' is not a C identifier")
  endif()
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/tessaloom")
  if(DEFINED arg_OUTPUT_DIR)
    cmake_path(ABSOLUTE_PATH arg_OUTPUT_DIR BASE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" NORMALIZE
               OUTPUT_VARIABLE dir)
  endif()

  set(options "")
  foreach(keyword IN LISTS switches valued)
    string(TOLOWER "--${keyword}" option)
    string(REPLACE "_" "-" option "${option}")
    if(keyword IN_LIST valued)
      if(DEFINED arg_${keyword})
        list(APPEND options "${option}=${arg_${keyword}}")
      endif()
    elseif(arg_${keyword})
      list(APPEND options "${option}")
    endif()
  endforeach()

  file(MAKE_DIRECTORY "${dir}")
  add_custom_command(
    OUTPUT "${dir}/${name}.c" "${dir}/${name}.h"
    COMMAND Tessaloom::tessaloom-cli ${options} --eol=lf "--name=${name}"
            "--output=${dir}/${name}.c" "--header=${dir}/${name}.h" -- "${input_path}"
    DEPENDS "${input_path}" Tessaloom::tessaloom-cli
    COMMENT "Embedding ${input} as ${name}"
    VERBATIM)
  target_sources(${target} PRIVATE "${dir}/${name}.c" "${dir}/${name}.h")
  target_include_directories(${target} PRIVATE "${dir}")
endfunction()
