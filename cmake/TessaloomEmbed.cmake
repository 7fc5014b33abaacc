# tessaloom_embed(<target> <input> [NAME <name>] [TYPE <type>] [CONST] [HEX]
#                 [ALIGN] [OBJECT | STRING | ARRAY] [LINE_LENGTH <n>]
#                 [PAD_FILE <n>] [OUTPUT_DIR <dir>])
#
# Converts <input> at build time with tessaloom-cli into <dir>/<name>.h, the
# array's declaration with its length, for C and C++, and the array itself:
# an object file <dir>/<name>.o (.obj with MSVC), linked into <target> as
# it is, or C text, <dir>/<name>.c, compiled into it. Adds <dir> to
# <target>'s private include directories. The conversion runs again when
# <input> or the tool changes, and only then; the header is replaced only
# when its text changes, so the files that include it are not compiled again
# when only the bytes changed.
#
#   <input>     relative to the current source directory; it must exist, or
#               be made by a rule of this build (add_custom_command)
#   NAME        the array's name and the files' base name; default: the
#               input's file name made into a C identifier (logo.png gives
#               logo_png)
#   OUTPUT_DIR  relative to the current binary directory; default:
#               ${CMAKE_CURRENT_BINARY_DIR}/tessaloom
#   OBJECT      an object file (tessaloom-cli --object): the fastest form,
#               for GCC, Clang, MSVC and clang-cl on ELF, COFF and Mach-O;
#               a character TYPE, and not with HEX or LINE_LENGTH
#   STRING      one string literal (tessaloom-cli --string): a character
#               TYPE, not with HEX
#   ARRAY       the list of values, the slow form to compile
#   TYPE, CONST, HEX, ALIGN, LINE_LENGTH, PAD_FILE
#               tessaloom-cli's --type, --const, --hex, --align,
#               --line-length and --pad-file
#
# Without a form keyword: an object file where the compiler's object format
# and machine are known and no option asks for text (HEX, LINE_LENGTH, a
# type other than a character type); else the string literal in 128-byte
# pieces when the compiler is GCC or Clang; else the value list (MSVC caps a
# string literal at 65,535 bytes). The header is the same in every form.
#
# The text forms are C: the project must enable C for them, for example with
# project(MyApp LANGUAGES C CXX). Call the function in the directory that
# creates <target>, after it. The text files use LF line breaks; beside an
# object file, whose options shape no text, the header has the tool's
# default CR LF.
function(tessaloom_embed target input)
  # These keywords stand for the tessaloom-cli option of the same name in
  # lower case with '-' for '_' (LINE_LENGTH is --line-length): a new option
  # is one more word in one of these lists. The form is chosen below.
  set(switches CONST HEX ALIGN)
  set(valued TYPE LINE_LENGTH PAD_FILE)
  set(forms OBJECT STRING ARRAY)

  cmake_parse_arguments(PARSE_ARGV 2 arg "${forms};${switches}" "NAME;OUTPUT_DIR;${valued}" "")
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
  _tessaloom_embed_check_number(LINE_LENGTH ${TESSALOOM_MAX_LINE_LENGTH})
  _tessaloom_embed_check_number(PAD_FILE ${TESSALOOM_MAX_PAD_FILE})

  set(type "${TESSALOOM_DEFAULT_TYPE}")
  if(DEFINED arg_TYPE)
    set(type "${arg_TYPE}")
  endif()
  string(REGEX REPLACE "[ \t\r\n]+" " " spaced "${type}")
  string(STRIP "${spaced}" spaced)
  set(character_type OFF)
  if(spaced IN_LIST TESSALOOM_CHARACTER_TYPES)
    set(character_type ON)
  endif()

  set(given_forms "")
  foreach(form IN LISTS forms)
    if(arg_${form})
      list(APPEND given_forms ${form})
    endif()
  endforeach()
  list(LENGTH given_forms form_count)
  if(form_count GREATER 1)
    list(JOIN given_forms " and " given_forms)
    message(FATAL_ERROR "tessaloom_embed: ${given_forms} ask for different forms; give one of them")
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
    if(DEFINED arg_${first} AND NOT arg_${first} STREQUAL "FALSE" AND
       DEFINED arg_${second} AND NOT arg_${second} STREQUAL "FALSE")
      message(FATAL_ERROR "tessaloom_embed: ${second} cannot be used with ${first}: ${why}; drop one of them")
    endif()
  endforeach()
  set(character_types ${TESSALOOM_CHARACTER_TYPES})
  list(POP_BACK character_types last_type)
  list(JOIN character_types ", " character_types)
  string(APPEND character_types " or ${last_type}")
  foreach(form IN LISTS TESSALOOM_CHARACTER_TYPE_FORMS)
    string(TOUPPER "${form}" form)
    if(arg_${form} AND NOT character_type)
      message(FATAL_ERROR "tessaloom_embed: ${form} needs a character TYPE (${character_types}), "
                          "not TYPE '${type}'")
    endif()
  endforeach()

  # The form: an object file wherever tessaloom-cli writes the compiler's
  # objects, as it is as fast as copying; else the string literal where the
  # compiler takes long ones; else the value list.
  get_property(languages GLOBAL PROPERTY ENABLED_LANGUAGES)
  set(language C)
  if(NOT C IN_LIST languages AND CXX IN_LIST languages)
    set(language CXX)
  endif()
  _tessaloom_embed_object_target(${language} object_target)
  if(given_forms)
    set(form ${given_forms})
  elseif(object_target AND character_type AND NOT arg_HEX AND NOT DEFINED arg_LINE_LENGTH)
    set(form OBJECT)
  elseif(character_type AND NOT arg_HEX AND CMAKE_C_COMPILER_ID MATCHES "^(GNU|Clang|AppleClang)$")
    set(form STRING)
  else()
    set(form ARRAY)
  endif()
  if(form STREQUAL "OBJECT" AND NOT object_target)
    message(FATAL_ERROR "tessaloom_embed: OBJECT needs a compiler whose object files tessaloom-cli writes "
                        "(GCC, Clang, MSVC or clang-cl, for ELF, COFF or Mach-O); this is "
                        "${CMAKE_${language}_COMPILER_ID} for ${CMAKE_SYSTEM_NAME} on ${CMAKE_SYSTEM_PROCESSOR}")
  endif()
  if(NOT form STREQUAL "OBJECT" AND NOT C IN_LIST languages)
    message(FATAL_ERROR "tessaloom_embed: the generated array is C; enable C in the project, "
                        "for example project(<name> LANGUAGES C CXX)")
  endif()
  if(form STREQUAL "STRING" AND NOT DEFINED arg_LINE_LENGTH)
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
  if(form STREQUAL "STRING")
    list(APPEND options --string)
  elseif(form STREQUAL "OBJECT")
    list(APPEND options --object=${object_target})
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
  if(form STREQUAL "OBJECT")
    set(array "${dir}/${name}${CMAKE_${language}_OUTPUT_EXTENSION}")
    set(eol "")
  else()
    set(array "${dir}/${name}.c")
    set(eol --eol=lf)
  endif()
  # An installed tool runs on the build machine, also in a cross build, where
  # CMake would otherwise run a target through the cross build's emulator;
  # one built in this tree is a target like any, run through it if need be.
  set(tool Tessaloom::tessaloom-cli)
  get_target_property(imported Tessaloom::tessaloom-cli IMPORTED)
  if(imported)
    set(tool "$<TARGET_FILE:Tessaloom::tessaloom-cli>")
  endif()
  add_custom_command(
    OUTPUT "${array}"
    BYPRODUCTS "${dir}/${name}.h"
    COMMAND ${tool} ${options} ${eol} "--name=${name}"
            "--output=${array}" "--header=${fresh_dir}/${name}.h" -- "${input_path}"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${fresh_dir}/${name}.h" "${dir}/${name}.h"
    DEPENDS "${input_path}" Tessaloom::tessaloom-cli
    COMMENT "Embedding ${input} as ${name}"
    VERBATIM)
  if(form STREQUAL "OBJECT")
    # Linked as it is, never compiled.
    set_source_files_properties("${array}" PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
  endif()
  target_sources(${target} PRIVATE "${array}" "${dir}/${name}.h")
  target_include_directories(${target} PRIVATE "${dir}")
endfunction()

# Sets `out` to tessaloom-cli's --object target for the objects that the
# compiler of `language` makes, or to "" where that is not known: another
# compiler, object format or machine, several architectures at once, or an
# ABI the target does not write (soft-float ARM, x32).
function(_tessaloom_embed_object_target language out)
  set(${out} "" PARENT_SCOPE)
  set(id "${CMAKE_${language}_COMPILER_ID}")
  if(NOT id MATCHES "^(GNU|Clang|AppleClang|MSVC)$")
    return()
  endif()
  set(machine "${CMAKE_SYSTEM_PROCESSOR}")
  if(CMAKE_${language}_COMPILER_ARCHITECTURE_ID)
    set(machine "${CMAKE_${language}_COMPILER_ARCHITECTURE_ID}") # MSVC and clang-cl name the target
  endif()
  if(APPLE AND CMAKE_OSX_ARCHITECTURES)
    list(LENGTH CMAKE_OSX_ARCHITECTURES count)
    if(count GREATER 1)
      return()
    endif()
    set(machine "${CMAKE_OSX_ARCHITECTURES}")
  endif()
  string(TOLOWER "${machine}" machine)
  set(bits 64)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(bits 32)
  endif()
  if(machine MATCHES "^(x86_64|amd64|x64)$" AND bits EQUAL 64)
    set(arch x86-64)
  elseif(machine MATCHES "^(x86_64|amd64|x64|x86|i[3-6]86)$" AND bits EQUAL 32)
    set(arch i386)
  elseif(machine MATCHES "^(aarch64|arm64)$" AND bits EQUAL 64)
    set(arch aarch64)
  elseif(machine MATCHES "^arm" AND bits EQUAL 32)
    set(arch arm)
  elseif(machine MATCHES "^riscv64$" AND bits EQUAL 64)
    set(arch riscv64)
  else()
    return()
  endif()

  if(WIN32)
    set(targets "x86-64=pe-x86-64" "i386=pe-i386" "aarch64=pe-aarch64-little")
  elseif(APPLE)
    set(targets "x86-64=mach-o-x86-64" "aarch64=mach-o-arm64")
  elseif(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
    set(targets "x86-64=elf64-x86-64" "i386=elf32-i386" "aarch64=elf64-littleaarch64")
    # ARM as hard-float only, and 64-bit RISC-V with double floats, as
    # Debian and most distributions build them: the objects say so.
    if(CMAKE_${language}_LIBRARY_ARCHITECTURE MATCHES "gnueabihf$")
      list(APPEND targets "arm=elf32-littlearm")
    endif()
    if(NOT CMAKE_${language}_LIBRARY_ARCHITECTURE OR CMAKE_${language}_LIBRARY_ARCHITECTURE MATCHES "^riscv64-linux-gnu$")
      list(APPEND targets "riscv64=elf64-littleriscv")
    endif()
    if(CMAKE_${language}_LIBRARY_ARCHITECTURE MATCHES "x32$")
      return()
    endif()
  else()
    return()
  endif()
  foreach(pair IN LISTS targets)
    if(pair MATCHES "^${arch}=(.*)$")
      set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
    endif()
  endforeach()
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
