# tessaloom_embed(<target> <input> [NAME <name>] [TYPE <type>] [CONST] [HEX]
#                 [ALIGN] [ARRAY | STRING] [LINE_LENGTH <n>] [PAD_FILE <n>]
#                 [OUTPUT_DIR <dir>])
#
# Converts <input> at build time with tessaloom-cli into <dir>/<name>.c, the
# array, and <dir>/<name>.h, its declaration with the length, for C and C++.
# Adds both to <target> and <dir> to <target>'s private include directories.
# The conversion runs again when <input> or the tool changes, and only then;
# the header is replaced only when its text changes, so the files that
# include it are not compiled again when only the bytes changed.
#
#   <input>     relative to the current source directory; it must exist, or
#               be made by a rule of this build (add_custom_command)
#   NAME        the array's name and the files' base name; default: the
#               input's file name made into a C identifier (logo.png gives
#               logo_png)
#   OUTPUT_DIR  relative to the current binary directory; default:
#               ${CMAKE_CURRENT_BINARY_DIR}/tessaloom
#   ARRAY       the list of values, the slow form to compile
#   STRING      one string literal (tessaloom-cli --string): needs a
#               character TYPE, not with HEX
#   TYPE, CONST, HEX, ALIGN, LINE_LENGTH, PAD_FILE
#               tessaloom-cli's --type, --const, --hex, --align,
#               --line-length and --pad-file
#
# Without ARRAY or STRING the array is written as a string literal of
# 128-byte pieces, which compiles many times faster than the value list, when
# the C compiler is GCC or Clang, TYPE is a character type and HEX is not
# given; otherwise as the value list (MSVC caps a string literal at 65,535
# bytes). The header is the same in both forms.
#
# The generated .c file is C: the project must enable C, for example with
# project(MyApp LANGUAGES C CXX). Call the function in the directory that
# creates <target>, after it. The files use LF line breaks.
function(tessaloom_embed target input)
  # These keywords stand for the tessaloom-cli option of the same name in
  # lower case with '-' for '_' (LINE_LENGTH is --line-length): a new option
  # is one more word in one of these lists. STRING is chosen below.
  set(switches CONST HEX ALIGN)
  set(valued TYPE LINE_LENGTH PAD_FILE)

  cmake_parse_arguments(PARSE_ARGV 2 arg "ARRAY;STRING;${switches}" "NAME;OUTPUT_DIR;${valued}" "")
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
    message(FATAL_ERROR "tessaloom_embed: there is no target '${target}' yet; call tessaloom_embed() "
                        "after add_executable()/add_library() of ${target}")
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
  _tessaloom_embed_check_number(LINE_LENGTH ${TESSALOOM_MAX_LINE_LENGTH})
  _tessaloom_embed_check_number(PAD_FILE ${TESSALOOM_MAX_PAD_FILE})

  # The form: the string literal wherever the compiler and the type allow it,
  # as it compiles many times faster; else the value list.
  set(type "${TESSALOOM_DEFAULT_TYPE}")
  if(DEFINED arg_TYPE)
    set(type "${arg_TYPE}")
  endif()
  string(REGEX REPLACE "[ \t\r\n]+" " " spaced "${type}")
  string(STRIP "${spaced}" spaced)
  if(arg_ARRAY AND arg_STRING)
    message(FATAL_ERROR "tessaloom_embed: ARRAY and STRING ask for different forms; give one of them")
  endif()
  # The rules between options are the core's (TessaloomRules.cmake); a rule
  # naming an option that has no keyword here does not apply.
  foreach(clash IN LISTS TESSALOOM_OPTION_CLASHES)
    string(REPLACE "|" ";" clash "${clash}")
    list(GET clash 0 first)
    list(GET clash 1 second)
    list(GET clash 2 why)
    string(TOUPPER "${first}" first)
    string(TOUPPER "${second}" second)
    string(REPLACE "-" "_" first "${first}")
    string(REPLACE "-" "_" second "${second}")
    if(arg_${first} AND arg_${second})
      message(FATAL_ERROR "tessaloom_embed: ${second} cannot be used with ${first}: ${why}; drop one of them")
    endif()
  endforeach()
  set(character_types ${TESSALOOM_CHARACTER_TYPES})
  list(POP_BACK character_types last_type)
  list(JOIN character_types ", " character_types)
  string(APPEND character_types " or ${last_type}")
  if(arg_STRING AND NOT spaced IN_LIST TESSALOOM_CHARACTER_TYPES)
    message(FATAL_ERROR "tessaloom_embed: STRING needs a character TYPE (${character_types}), "
                        "not TYPE '${type}'")
  endif()
  set(string_form ${arg_STRING})
  if(NOT arg_ARRAY AND NOT arg_HEX AND spaced IN_LIST TESSALOOM_CHARACTER_TYPES
     AND CMAKE_C_COMPILER_ID MATCHES "^(GNU|Clang|AppleClang)$")
    set(string_form ON)
  endif()
  if(string_form AND NOT DEFINED arg_LINE_LENGTH)
    set(arg_LINE_LENGTH ${TESSALOOM_MAX_LINE_LENGTH}) # the longest pieces
  endif()

  cmake_path(ABSOLUTE_PATH input BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE
             OUTPUT_VARIABLE input_path)
  if(IS_DIRECTORY "${input_path}")
    message(FATAL_ERROR "tessaloom_embed: the input '${input}' is a directory (${input_path})")
  elseif(NOT EXISTS "${input_path}")
    # A rule may still make it, in any directory and after this call: known
    # only once the whole project is read.
    cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [==[${CMAKE_SOURCE_DIR}]==]
      CALL _tessaloom_embed_check_input [==[${input}]==] [==[${input_path}]==]
      [==[${CMAKE_CURRENT_LIST_FILE}]==])")
  endif()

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

  # Two calls writing the same files would give CMake's own error about a
  # second rule for one output, which names neither call.
  set(made_by "tessaloom_embed:${dir}/${name}")
  get_property(earlier GLOBAL PROPERTY "${made_by}")
  if(earlier)
    if(DEFINED arg_NAME)
      set(which "NAME '${name}'")
    else()
      set(which "NAME '${name}', made from the input's file name,")
    endif()
    message(FATAL_ERROR "tessaloom_embed: ${which} is already used in ${dir} by the call for "
                        "${earlier}; give this call a NAME of its own")
  endif()
  set_property(GLOBAL PROPERTY "${made_by}" "'${input}' (target ${target})")

  set(options "")
  if(string_form)
    list(APPEND options --string)
  endif()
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

  # The header is written beside, under the same file name (its include
  # guard comes from it), and copied over the real one only when it differs.
  string(SHA1 key "${dir}")
  string(SUBSTRING "${key}" 0 12 key)
  set(fresh_dir "${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/tessaloom_embed/${key}")
  file(MAKE_DIRECTORY "${dir}" "${fresh_dir}")
  # The header is a byproduct, not an output: a rule that leaves an output
  # older than its input would run again on every build under Make.
  add_custom_command(
    OUTPUT "${dir}/${name}.c"
    BYPRODUCTS "${dir}/${name}.h"
    COMMAND Tessaloom::tessaloom-cli ${options} --eol=lf "--name=${name}"
            "--output=${dir}/${name}.c" "--header=${fresh_dir}/${name}.h" -- "${input_path}"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${fresh_dir}/${name}.h" "${dir}/${name}.h"
    DEPENDS "${input_path}" Tessaloom::tessaloom-cli
    COMMENT "Embedding ${input} as ${name}"
    VERBATIM)
  target_sources(${target} PRIVATE "${dir}/${name}.c" "${dir}/${name}.h")
  target_include_directories(${target} PRIVATE "${dir}")
endfunction()

# Stops the configuration when arg_<keyword> of the caller is set but is not
# a whole number from 1 to <max>.
function(_tessaloom_embed_check_number keyword max)
  if(NOT DEFINED arg_${keyword})
    return()
  endif()
  set(value "${arg_${keyword}}")
  if(NOT value MATCHES "^[0-9]+$" OR value LESS 1 OR value GREATER ${max})
    message(FATAL_ERROR "tessaloom_embed: ${keyword} needs a whole number from 1 to ${max}, "
                        "not ${keyword} '${value}'")
  endif()
endfunction()

# Run once the whole project is read: stops the configuration when the input
# is still missing and no directory has a rule that makes it.
function(_tessaloom_embed_check_input input input_path list_file)
  if(EXISTS "${input_path}")
    return()
  endif()
  set(dirs "${CMAKE_SOURCE_DIR}")
  while(dirs)
    list(POP_FRONT dirs dir)
    get_source_file_property(generated "${input_path}" DIRECTORY "${dir}" GENERATED)
    if(generated)
      return()
    endif()
    get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
  endwhile()
  message(FATAL_ERROR "tessaloom_embed: the input '${input}' does not exist (${input_path}), "
                      "and no rule of this build makes it (called in ${list_file})")
endfunction()
