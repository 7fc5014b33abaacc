# tessaloom_embed(<target> <input> [NAME <name>] [TYPE <type>] [CONST] [HEX]
#                 [ALIGN] [OBJECT | STRING | ARRAY] [LINE_LENGTH <n>]
#                 [PAD_FILE <n>] [OUTPUT_DIR <dir>])
#
# Converts <input> at build time with tessaloom-cli into <dir>/<name>.h, the
# array's declaration with its length, for C and C++, and the array itself:
# an object file <dir>/<name>.o (.obj with MSVC), linked into <target> as
# it is, or C text, <dir>/<name>.c, compiled into it. Adds <dir> to the
# include directories of <target> and of what links it (PUBLIC, or
# INTERFACE for an interface library, whose users build or link the
# array). The conversion runs again when <input> or the tool changes, and
# only then; the header is replaced only when its text changes, so the
# files that include it are not compiled again when only the bytes changed.
#
#   <input>     relative to the current source directory; it must exist, or
#               be made by a rule of this build (add_custom_command)
#   NAME        the array's name and the files' base name; default: the
#               input's file name made into a C identifier (logo.png gives
#               logo_png)
#   OUTPUT_DIR  relative to the current binary directory; default:
#               ${CMAKE_CURRENT_BINARY_DIR}/tessaloom
#   OBJECT      an object file (tessaloom-cli --object-like): the fastest
#               form, for ELF, COFF and Mach-O; a character TYPE, and not
#               with HEX or LINE_LENGTH
#   STRING      one string literal (tessaloom-cli --string): a character
#               TYPE, not with HEX
#   ARRAY       the list of values, the slow form to compile
#   TYPE, CONST, HEX, ALIGN, LINE_LENGTH, PAD_FILE
#               tessaloom-cli's --type, --const, --hex, --align,
#               --line-length and --pad-file
#
# Without a form keyword: an object file where no option asks for text
# (HEX, LINE_LENGTH, a type other than a character type) and the compiler
# makes objects that tessaloom-cli writes, which a probe compiled once with
# the build's compiler and flags finds out (_tessaloom_object_like below);
# the object is then written for the probe's target (--object-like). Else
# the string literal in 128-byte pieces when the compiler is GCC or Clang;
# else the value list (MSVC caps a string literal at 65,535 bytes). OBJECT
# where the probe fails stops the configuration with the probe's reason.
# The header is the same in every form.
#
# The text forms are C: the project must enable C for them, for example with
# project(MyApp LANGUAGES C CXX). Call the function in the directory that
# creates <target>, after it. The text files use LF line breaks; beside an
# object file, whose options shape no text, the header has the tool's
# default CR LF.
function(tessaloom_embed target input)
  # The keywords that stand for tessaloom-cli's options, their values and
  # the rules between them and the form keywords are the option table's
  # (TessaloomOptions.cmake): a new option with a keyword needs nothing
  # here. The form is chosen below.
  _tessaloom_keywords("list;string;object" switches valued)
  _tessaloom_form_keywords(forms)

  cmake_parse_arguments(PARSE_ARGV 2 arg "${forms};${switches}" "OUTPUT_DIR;${valued}" "")
  _tessaloom_check_call(tessaloom_embed ${target})
  _tessaloom_check_values(tessaloom_embed "${valued}")

  _tessaloom_option_default(type TYPE)
  if(DEFINED arg_TYPE)
    set(type "${arg_TYPE}")
  endif()
  _tessaloom_character_type(character_type "${type}")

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
  foreach(form IN LISTS given_forms)
    _tessaloom_form_job(job ${form})
    _tessaloom_refused(refused why ${job} "${switches};${valued}")
    if(NOT refused STREQUAL "")
      message(FATAL_ERROR "tessaloom_embed: ${refused} cannot be used with ${form}: ${why}; drop one of them")
    endif()
    _tessaloom_json(character_type_only OFF jobs ${job} character_type)
    if(character_type_only AND NOT character_type)
      _tessaloom_json_list(character_types character_types)
      _tessaloom_either(character_types "${character_types}")
      message(FATAL_ERROR "tessaloom_embed: ${form} needs a character TYPE (${character_types}), "
                          "not TYPE '${type}'")
    endif()
  endforeach()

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

  set(name_given OFF)
  if(DEFINED arg_NAME)
    set(name_given ON)
  else()
    cmake_path(GET input_path FILENAME arg_NAME)
    string(MAKE_C_IDENTIFIER "${arg_NAME}" arg_NAME)
  endif()
  set(name "${arg_NAME}")
  if(NOT name MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    message(FATAL_ERROR "tessaloom_embed: NAME '${name}' is not a C identifier")
  endif()
  _tessaloom_output_dirs(dir fresh_dir)

  # Two calls writing the same files would give CMake's own error about a
  # second rule for one output, which names neither call.
  set(made_by "tessaloom_embed:${dir}/${name}")
  get_property(earlier GLOBAL PROPERTY "${made_by}")
  if(earlier)
    if(name_given)
      set(which "NAME '${name}'")
    else()
      set(which "NAME '${name}', made from the input's file name,")
    endif()
    message(FATAL_ERROR "tessaloom_embed: ${which} is already used in ${dir} by the call for "
                        "${earlier}; give this call a NAME of its own")
  endif()
  set_property(GLOBAL PROPERTY "${made_by}" "'${input}' (target ${target})")

  # The form: an object file wherever the probe finds that tessaloom-cli
  # writes the compiler's objects, as it is as fast as copying; else the
  # string literal where the compiler takes long ones; else the value list.
  # The probe compiles, so it runs only when an object may be the form.
  get_property(languages GLOBAL PROPERTY ENABLED_LANGUAGES)
  set(language C)
  if(NOT C IN_LIST languages AND CXX IN_LIST languages)
    set(language CXX)
  endif()
  # An option asks for text where the object file does not take it; the
  # string literal is the form where it takes them all.
  set(object_like "")
  _tessaloom_form_job(object_job OBJECT)
  _tessaloom_form_job(string_job STRING)
  _tessaloom_refused(not_for_object why ${object_job} "${switches};${valued}")
  _tessaloom_refused(not_for_string why ${string_job} "${switches};${valued}")
  if(given_forms STREQUAL "OBJECT" OR (NOT given_forms AND character_type AND not_for_object STREQUAL ""))
    _tessaloom_object_like(${language} object_like probe_reason)
  endif()
  if(given_forms)
    set(form ${given_forms})
  elseif(object_like)
    set(form OBJECT)
  elseif(character_type AND not_for_string STREQUAL "" AND CMAKE_C_COMPILER_ID MATCHES "^(GNU|Clang|AppleClang)$")
    set(form STRING)
  else()
    set(form ARRAY)
  endif()
  if(form STREQUAL "OBJECT" AND NOT object_like)
    message(FATAL_ERROR "tessaloom_embed: OBJECT needs a compiler whose object files tessaloom-cli writes; "
                        "the probe compiled with ${CMAKE_${language}_COMPILER} found ${probe_reason}")
  endif()
  if(NOT form STREQUAL "OBJECT" AND NOT C IN_LIST languages)
    message(FATAL_ERROR "tessaloom_embed: the generated array is C; enable C in the project, "
                        "for example project(<name> LANGUAGES C CXX)")
  endif()
  if(form STREQUAL "STRING" AND NOT DEFINED arg_LINE_LENGTH)
    _tessaloom_option_index(line_length LINE_LENGTH)
    _tessaloom_json(arg_LINE_LENGTH "" options ${line_length} max) # the longest pieces
  endif()

  set(options "")
  if(form STREQUAL "STRING")
    list(APPEND options --string)
  elseif(form STREQUAL "OBJECT")
    list(APPEND options "--object-like=${object_like}")
  endif()
  _tessaloom_options_for_tool(given "${switches};${valued}")
  list(APPEND options ${given})

  # The header is a byproduct, not an output: a rule that leaves an output
  # older than its input would run again on every build under Make.
  if(form STREQUAL "OBJECT")
    set(array "${dir}/${name}${CMAKE_${language}_OUTPUT_EXTENSION}")
    set(eol "")
  else()
    set(array "${dir}/${name}.c")
    set(eol --eol=lf)
  endif()
  _tessaloom_tool(tool)
  add_custom_command(
    OUTPUT "${array}"
    BYPRODUCTS "${dir}/${name}.h"
    COMMAND ${tool} ${options} ${eol} "--output=${array}" "--header=${fresh_dir}/${name}.h" -- "${input_path}"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${fresh_dir}/${name}.h" "${dir}/${name}.h"
    DEPENDS "${input_path}" Tessaloom::tessaloom-cli ${object_like}
    COMMENT "Embedding ${input} as ${name}"
    VERBATIM)
  _tessaloom_add_output(${target} ${form} "${array}" "${dir}" ${name})
endfunction()

# _tessaloom_object_like(<language> <file_var> <reason_var>)
#
# The probe: the target that this build's objects are made for, as
# tessaloom-cli --object-like reads it. Compiles a tiny source with the
# compiler of <language> (C or CXX) and this build's flags, as try_compile()
# hands them on (the toolchain file, CMAKE_<language>_FLAGS and those of the
# configuration, the sysroot, the compiler's target, Apple's architecture
# and deployment target), into a static library of one object. Sets
# <file_var> to that library, the FILE to give --object-like, or to "" when
# the compiler makes no object that tessaloom-cli writes, and then
# <reason_var> to what it makes instead ("objects of a format ...").
#
# The source asks the compiler itself, through its predefined macros, for
# the object format, machine and byte order, and compiles only for those
# that tessaloom-cli writes, so the tool never refuses the probe at build
# time: ELF in either byte order, which its header states, for the machines
# of --object-like; COFF and Mach-O, which are little-endian, for theirs.
# Link-time optimization is turned off for it (an object of the compiler's
# intermediate code states no target). Flags given only to a
# target (target_compile_options) do not reach it: an ABI is the whole
# build's. Each compiler and set of flags is probed once; the answer stays
# in the cache, and the library in CMakeFiles/tessaloom_probe, across runs;
# the key's first field is the source's version, so that an answer of an
# older source is asked again. Every function that writes objects for this
# build calls it.
function(_tessaloom_object_like language file_var reason_var)
  set(${file_var} "" PARENT_SCOPE)
  if(NOT CMAKE_TRY_COMPILE_CONFIGURATION AND CMAKE_BUILD_TYPE)
    set(CMAKE_TRY_COMPILE_CONFIGURATION "${CMAKE_BUILD_TYPE}")
  endif()
  string(TOUPPER "${CMAKE_TRY_COMPILE_CONFIGURATION}" config)
  list(LENGTH CMAKE_OSX_ARCHITECTURES architectures)
  if(architectures GREATER 1)
    set(${reason_var} "several architectures at once (CMAKE_OSX_ARCHITECTURES ${CMAKE_OSX_ARCHITECTURES}), "
                      "where an object file holds one" PARENT_SCOPE)
    return()
  endif()
  set(compiler "${CMAKE_${language}_COMPILER}")
  string(SHA1 key "2|${language}|${compiler}|${CMAKE_${language}_COMPILER_ARG1}|${CMAKE_${language}_COMPILER_VERSION}|\
${CMAKE_${language}_COMPILER_TARGET}|${CMAKE_${language}_FLAGS}|${CMAKE_${language}_FLAGS_${config}}|${CMAKE_SYSROOT}|\
${CMAKE_OSX_ARCHITECTURES}|${CMAKE_OSX_DEPLOYMENT_TARGET}|${CMAKE_OSX_SYSROOT}|${CMAKE_TOOLCHAIN_FILE}")
  string(SUBSTRING "${key}" 0 16 key)
  set(dir "${CMAKE_BINARY_DIR}/CMakeFiles/tessaloom_probe/${key}")
  set(library "${dir}/probe${CMAKE_STATIC_LIBRARY_SUFFIX}")
  set(answer "${_TESSALOOM_PROBE_${key}}")
  if(answer STREQUAL "object" AND EXISTS "${library}")
    set(${file_var} "${library}" PARENT_SCOPE)
    return()
  elseif(answer MATCHES "^no object: (.*)$")
    set(${reason_var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
    return()
  endif()

  set(extension c)
  if(language STREQUAL "CXX")
    set(extension cpp)
  endif()
  file(CONFIGURE OUTPUT "${dir}/probe.${extension}" CONTENT [==[
/* tessaloom_embed()'s probe: compiles only where the compiler makes the
   objects that tessaloom-cli writes, as its own predefined macros say. */
#if defined(__ELF__)
#if !(defined(__x86_64__) || defined(__i386__) || defined(__aarch64__) || defined(__arm__) || defined(__riscv) || \
      defined(__powerpc64__) || defined(__mips__) || defined(__s390__))
#error "tessaloom: ELF objects for a machine tessaloom-cli does not write"
#elif defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__ && __BYTE_ORDER__ != __ORDER_BIG_ENDIAN__
#error "tessaloom: ELF objects of a byte order ELF cannot state"
#endif
#elif defined(_WIN32) || defined(__CYGWIN__)
#if defined(_M_ARM64EC) || !(defined(_M_X64) || defined(__x86_64__) || defined(_M_IX86) || \
                             defined(__i386__) || defined(_M_ARM64) || defined(__aarch64__))
#error "tessaloom: COFF objects for a machine tessaloom-cli does not write"
#endif
#elif defined(__APPLE__) && defined(__MACH__)
#if !defined(__LP64__) || !(defined(__x86_64__) || defined(__aarch64__) || defined(__arm64__))
#error "tessaloom: Mach-O objects for a machine tessaloom-cli does not write"
#endif
#else
#error "tessaloom: objects of a format tessaloom-cli does not write"
#endif
extern const char tessaloom_probe[];
const char tessaloom_probe[] = "probe";
]==] @ONLY)
  # The compiler's own objects, not its intermediate code for link-time
  # optimization.
  set(flags "")
  if(CMAKE_${language}_COMPILER_ID STREQUAL "MSVC")
    set(flags /GL-)
  elseif(CMAKE_${language}_COMPILER_ID MATCHES "^(GNU|Clang|AppleClang)$")
    set(flags -fno-lto) # clang-cl takes it as well
  endif()
  set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
  try_compile(compiled "${dir}/build" SOURCES "${dir}/probe.${extension}"
              COMPILE_DEFINITIONS ${flags}
              OUTPUT_VARIABLE output
              COPY_FILE "${library}" COPY_FILE_ERROR copy_error)
  if(compiled AND NOT copy_error)
    set(_TESSALOOM_PROBE_${key} "object" CACHE INTERNAL "tessaloom_embed()'s probe of ${compiler}")
    set(${file_var} "${library}" PARENT_SCOPE)
    return()
  endif()
  if(output MATCHES "tessaloom: ([^\"\r\n]*)")
    set(reason "${CMAKE_MATCH_1}")
  else()
    string(REGEX MATCH "[^\r\n]*[Ee]rror[^\r\n]*" first_error "${output}${copy_error}")
    set(reason "no object: it did not compile (${first_error})")
  endif()
  set(_TESSALOOM_PROBE_${key} "no object: ${reason}" CACHE INTERNAL "tessaloom_embed()'s probe of ${compiler}")
  set(${reason_var} "${reason}" PARENT_SCOPE)
endfunction()

# _tessaloom_output_dirs(<dir_var> <fresh_var>)
#
# Where a call writes: <dir_var> is OUTPUT_DIR made absolute against the
# current binary directory (by default its tessaloom folder), and
# <fresh_var> a folder of its own where the header is written first, under
# the same file name (an array's include guard comes from it), to be
# copied over the real one only when it differs. Makes both.
macro(_tessaloom_output_dirs dir_var fresh_var)
  set(${dir_var} "${CMAKE_CURRENT_BINARY_DIR}/tessaloom")
  if(DEFINED arg_OUTPUT_DIR)
    cmake_path(ABSOLUTE_PATH arg_OUTPUT_DIR BASE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" NORMALIZE
               OUTPUT_VARIABLE ${dir_var})
  endif()
  string(SHA1 _tessaloom_key "${${dir_var}}")
  string(SUBSTRING "${_tessaloom_key}" 0 12 _tessaloom_key)
  set(${fresh_var} "${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/tessaloom_embed/${_tessaloom_key}")
  file(MAKE_DIRECTORY "${${dir_var}}" "${${fresh_var}}")
endmacro()

# _tessaloom_add_output(<target> <form> <output> <dir> <name> [<condition>]):
# the tool's output (an object file when <form> is OBJECT, else C text) and
# its header <dir>/<name>.h join <target>, which finds the header by its
# name, and so does whatever links <target>: a library's header is included
# by its users too. With <condition>, a generator expression, only in the
# configurations where it gives 1 (a bundle embedded in some and read from
# the disk in others).
function(_tessaloom_add_output target form output dir name)
  if(form STREQUAL "OBJECT")
    # Linked as it is, never compiled.
    set_source_files_properties("${output}" PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
  endif()
  set(header "${dir}/${name}.h")
  if(ARGC GREATER 5)
    set(output "$<${ARGV5}:${output}>")
    set(header "$<${ARGV5}:${header}>")
    set(dir "$<${ARGV5}:${dir}>")
  endif()
  _tessaloom_usage_scope(scope ${target})
  target_sources(${target} PRIVATE "${output}" "${header}")
  if(scope STREQUAL "INTERFACE")
    # An interface library builds nothing: its users build and link the
    # output; its own sources give the rule a target to run in.
    target_sources(${target} INTERFACE "$<BUILD_INTERFACE:${output}>")
  endif()
  # Only in this build tree: an installed target's users have no such folder.
  target_include_directories(${target} ${scope} "$<BUILD_INTERFACE:${dir}>")
endfunction()

# _tessaloom_usage_scope(<var> <target>): how what a target's users need
# too is given to it: INTERFACE for an interface library, else PUBLIC.
function(_tessaloom_usage_scope var target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(${var} INTERFACE PARENT_SCOPE)
  else()
    set(${var} PUBLIC PARENT_SCOPE)
  endif()
endfunction()

# _tessaloom_tool(<var>): tessaloom-cli as a custom command runs it. An
# installed tool runs on the build machine, also in a cross build, where
# CMake would otherwise run a target through the cross build's emulator;
# one built in this tree is a target like any, run through it if need be.
function(_tessaloom_tool var)
  set(tool Tessaloom::tessaloom-cli)
  get_target_property(imported Tessaloom::tessaloom-cli IMPORTED)
  if(imported)
    set(tool "$<TARGET_FILE:Tessaloom::tessaloom-cli>")
  endif()
  set(${var} "${tool}" PARENT_SCOPE)
endfunction()

# The checks every call of tessaloom_embed() and tessaloom_embed_bundle()
# starts with, after cmake_parse_arguments() has set arg_*; `function` names
# the caller in the messages.
macro(_tessaloom_check_call function target)
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "${function}: unknown arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(arg_KEYWORDS_MISSING_VALUES)
    message(FATAL_ERROR "${function}: no value given for ${arg_KEYWORDS_MISSING_VALUES}")
  endif()
  if(NOT TARGET Tessaloom::tessaloom-cli)
    message(FATAL_ERROR "${function}: Tessaloom::tessaloom-cli is not known here; "
                        "call find_package(Tessaloom) or add Tessaloom's source directory first")
  endif()
  if(NOT TARGET ${target})
    message(FATAL_ERROR "${function}: there is no target '${target}' yet; call ${function}() "
                        "after add_executable()/add_library() of ${target}")
  endif()
  get_target_property(_tessaloom_target_dir ${target} SOURCE_DIR)
  if(NOT _tessaloom_target_dir STREQUAL CMAKE_CURRENT_SOURCE_DIR)
    # A generated source only gets its rule in the directory that builds it.
    message(FATAL_ERROR "${function}: call it in the directory that creates '${target}' (${_tessaloom_target_dir})")
  endif()
endmacro()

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
