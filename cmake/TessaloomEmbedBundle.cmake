# tessaloom_embed_bundle(<target> NAME <name> DIRECTORY <dir>... [FILES <file>...]
#                        [PREFIX <p>] [INCLUDE <glob>...] [EXCLUDE <glob>...]
#                        [COMPRESS zstd[:<level>]|zlib[:<level>]] [ENCODINGS <coding>...]
#                        [MIME_TYPES <file>] [OBJECT | STRING] [MTIME]
#                        [OUTPUT_DIR <dir>] [FROM_DISK <condition>])
#
# Bundles every file beneath each DIRECTORY, stored under its path below
# that folder, and each of FILES, under its own name, with tessaloom-cli
# --bundle at build time into <dir>/<name>.h, the C99 functions that find,
# list and read them (<name>_find, <name>_list, <name>_read, ...), and the
# bundle itself: an object file <dir>/<name>.o (.obj with MSVC) linked into
# <target> as it is, or C text <dir>/<name>.c compiled into it. Adds <dir>
# to the include directories of <target> and of what links it (PUBLIC, or
# INTERFACE for an interface library, whose users build the bundle's text
# or link its object) and, with COMPRESS, links the decompressor (zstd's
# zstd::libzstd_*, or ZLIB::ZLIB) the same way.
#
# A file added to a folder, removed from it or changed rebuilds the bundle on
# the next build, whatever the files' names, and nothing else does: a step
# of <target> that runs on every build ("Checking the files of <name> for
# <target>") lists the files the bundle would hold, with their sizes, times
# and inodes, into a stamp (tessaloom-cli --stamp), rewritten only when
# that list changes, and the bundle depends on the stamp. No file's name is
# written into the build's own files, where Ninja, Make and CMake's listing
# checks cannot take every name.
#
#   DIRECTORY, FILES  relative to the current source directory
#   PREFIX      puts <p>/ before every stored path
#   COMPRESS    compresses each file that shrinks by an eighth, with zstd or
#               zlib at its level (--compress: zstd:19, say)
#   INCLUDE, EXCLUDE
#               the patterns of --include and --exclude, read as lines of
#               .gitignore over the paths below each DIRECTORY: with INCLUDE
#               only the files they name go in, EXCLUDE then takes out
#   ENCODINGS   also stores each file in these content-codings of HTTP (br,
#               gzip, zstd), ready to send (<name>_encoded, <name>_etag);
#               a program that only sends them links no decompressor
#   MIME_TYPES  a table of media types (the format of /etc/mime.types) over
#               the one built in, relative to the current source directory
#   OBJECT      an object file for the target of the compiler's own objects
#               (tessaloom_embed()'s probe, given as --object-like)
#   STRING      C text of string literals, for any C compiler
#   MTIME       stores the files' modification times (<name>_mtime); without
#               it they are 0 and the bundle depends on the bytes only
#   OUTPUT_DIR  relative to the current binary directory; default:
#               ${CMAKE_CURRENT_BINARY_DIR}/tessaloom
#   FROM_DISK   where <condition> holds (a value or a generator expression
#               that $<BOOL:...> takes, such as $<CONFIG:Debug>), the
#               program reads the files from their folders as it runs, with
#               the same functions, paths and choice of files: a file
#               edited, added or removed shows at its next listing, with no
#               build (tessaloom-cli --from-disk; C text, so the project
#               enables C). Elsewhere, nothing changes. COMPRESS and
#               ENCODINGS count only where it does not hold.
#
# Without OBJECT or STRING: an object file where tessaloom_embed()'s probe
# finds the compiler's objects ones that tessaloom-cli writes, else the C
# text.
function(tessaloom_embed_bundle target)
  # NAME, PREFIX, INCLUDE, EXCLUDE, COMPRESS, ENCODINGS, MIME_TYPES and
  # MTIME are the option table's keywords for the bundle's options
  # (TessaloomOptions.cmake), their values checked by it; INCLUDE, EXCLUDE
  # and ENCODINGS take lists. OBJECT and STRING are this function's own
  # forms: STRING is the bundle's text, not --string.
  _tessaloom_keywords(bundle switches valued lists)
  cmake_parse_arguments(PARSE_ARGV 1 arg "OBJECT;STRING;${switches}" "OUTPUT_DIR;FROM_DISK;${valued}"
                        "DIRECTORY;FILES;${lists}")
  _tessaloom_check_call(tessaloom_embed_bundle ${target})
  _tessaloom_check_values(tessaloom_embed_bundle "${valued};${lists}")
  if(NOT DEFINED arg_NAME)
    message(FATAL_ERROR "tessaloom_embed_bundle: NAME is missing; the functions are named after it")
  endif()
  set(name "${arg_NAME}")
  if(NOT name MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    message(FATAL_ERROR "tessaloom_embed_bundle: NAME '${name}' is not a C identifier")
  endif()
  if(NOT arg_DIRECTORY AND NOT arg_FILES)
    message(FATAL_ERROR "tessaloom_embed_bundle: give at least one DIRECTORY or FILES")
  endif()
  if(arg_OBJECT AND arg_STRING)
    message(FATAL_ERROR "tessaloom_embed_bundle: OBJECT and STRING ask for different forms; give one of them")
  endif()

  set(inputs "")
  foreach(folder IN LISTS arg_DIRECTORY)
    cmake_path(ABSOLUTE_PATH folder BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE OUTPUT_VARIABLE path)
    if(NOT IS_DIRECTORY "${path}")
      message(FATAL_ERROR "tessaloom_embed_bundle: the DIRECTORY '${folder}' is not a folder (${path})")
    endif()
    list(APPEND inputs "${path}")
  endforeach()
  set(files "")
  foreach(file IN LISTS arg_FILES)
    cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE OUTPUT_VARIABLE path)
    list(APPEND inputs "${path}")
    list(APPEND files "${path}")
  endforeach()
  # The table of types is a file the bundle depends on: a change builds
  # again.
  set(mime_types "")
  if(DEFINED arg_MIME_TYPES)
    cmake_path(ABSOLUTE_PATH arg_MIME_TYPES BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
    set(mime_types "${arg_MIME_TYPES}")
  endif()

  # The languages of this directory: one enabled only in another directory
  # has no compiler here.
  set(language C)
  if(NOT CMAKE_C_COMPILER_LOADED AND CMAKE_CXX_COMPILER_LOADED)
    set(language CXX)
  endif()
  # The probe of tessaloom_embed(): the target of the compiler's own
  # objects, or why there is none.
  set(object_like "")
  if(NOT arg_STRING)
    _tessaloom_object_like(${language} object_like probe_reason)
  endif()
  if(arg_STRING)
    set(form STRING)
  elseif(arg_OBJECT OR object_like)
    set(form OBJECT)
  else()
    set(form STRING)
  endif()
  if(form STREQUAL "OBJECT" AND NOT object_like)
    message(FATAL_ERROR "tessaloom_embed_bundle: OBJECT needs a compiler whose object files tessaloom-cli "
                        "writes; the probe compiled with ${CMAKE_${language}_COMPILER} found ${probe_reason}")
  endif()
  if(form STREQUAL "STRING" AND NOT CMAKE_C_COMPILER_LOADED)
    message(FATAL_ERROR "tessaloom_embed_bundle: the bundle's text is C; enable C in the project, "
                        "for example project(<name> LANGUAGES C CXX)")
  endif()
  if(DEFINED arg_FROM_DISK AND NOT CMAKE_C_COMPILER_LOADED)
    message(FATAL_ERROR "tessaloom_embed_bundle: FROM_DISK reads the files with C code; enable C in the project, "
                        "for example project(<name> LANGUAGES C CXX)")
  endif()

  _tessaloom_output_dirs(dir fresh_dir)
  set(made_by "tessaloom_embed:${dir}/${name}")
  get_property(earlier GLOBAL PROPERTY "${made_by}")
  if(earlier)
    message(FATAL_ERROR "tessaloom_embed_bundle: NAME '${name}' is already used in ${dir} by the call for "
                        "${earlier}; give this call a NAME or OUTPUT_DIR of its own")
  endif()
  set_property(GLOBAL PROPERTY "${made_by}" "the bundle of target ${target}")

  _tessaloom_options_for_tool(options "${switches};${valued};${lists}")
  list(PREPEND options --bundle)
  if(form STREQUAL "OBJECT")
    list(APPEND options "--object-like=${object_like}")
    set(array "${dir}/${name}${CMAKE_${language}_OUTPUT_EXTENSION}")
  else()
    list(APPEND options --eol=lf)
    set(array "${dir}/${name}.c")
  endif()

  # As tessaloom_embed(): the header is copied over the real one only when
  # it differs, so its includers compile again only when its text changes;
  # it is a byproduct, not an output.
  _tessaloom_tool(tool)
  set(outputs "--output=${array}" "--header=${fresh_dir}/${name}.h" -- ${inputs})

  # What the bundle holds is checked on every build by a step of its own,
  # which lists the files the bundle would hold, with their sizes, times
  # and inodes, into a stamp that it rewrites only when that list changes;
  # the bundle depends on the stamp. No file's name reaches the build's own
  # files, so none can break them, as a depfile's names do under Ninja
  # (split at ' & ; " and others whatever the escaping), Make's
  # prerequisites (no ';' or '|') and CMake's check of a folder's listing
  # (no '"'). The step costs one walk of the folders, no read of a file;
  # Ninja, and Make, which runs it in the target's depend pass and again
  # in its build, see the stamp unchanged and go no further.
  #
  # With FROM_DISK, these steps are those of the configurations where its
  # condition does not hold, and the disk's those of the others: each
  # output is stated under its condition, so that a generator of several
  # configurations runs each step for its own only.
  set(embedded "")
  if(DEFINED arg_FROM_DISK)
    set(disk "$<BOOL:${arg_FROM_DISK}>")
    set(embedded "$<NOT:${disk}>")
  endif()
  _tessaloom_only(stamp "${embedded}" "${fresh_dir}/${name}.stamp")
  # Never made, so what depends on it runs on every build.
  set(always "${fresh_dir}/${name}.always")
  _tessaloom_only(always_output "${embedded}" "${always}")
  add_custom_command(OUTPUT "${always_output}" COMMENT "" VERBATIM)
  set_source_files_properties("${always}" PROPERTIES SYMBOLIC TRUE)
  add_custom_command(
    OUTPUT "${stamp}"
    COMMAND ${tool} ${options} "--stamp=${fresh_dir}/${name}.stamp" ${outputs}
    DEPENDS "${always_output}"
    COMMENT "Checking the files of ${name} for ${target}"
    VERBATIM)
  # Once the directory is read: a rule given after this call may make one
  # of FILES, which the step must then wait for.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL _tessaloom_bundle_made [==[${stamp}]==] [==[${files}]==])")
  if(DEFINED arg_FROM_DISK)
    # The program reads the files from the disk where the condition holds:
    # the C text that does so, written with a header of the same name in a
    # folder of their own (the includers find one header or the other). It
    # depends on the options alone, so it is written once, and no check of
    # the files runs for it. The files are read as they are: no
    # compression, no codings.
    set(disk_dir "${dir}/from-disk")
    set(disk_fresh "${fresh_dir}/from-disk")
    file(MAKE_DIRECTORY "${disk_dir}" "${disk_fresh}")
    set(disk_keywords ${switches} ${valued} ${lists})
    list(REMOVE_ITEM disk_keywords COMPRESS ENCODINGS)
    _tessaloom_options_for_tool(disk_options "${disk_keywords}")
    _tessaloom_only(disk_text "${disk}" "${disk_dir}/${name}.c")
    _tessaloom_only(disk_header "${disk}" "${disk_dir}/${name}.h")
    add_custom_command(
      OUTPUT "${disk_text}"
      BYPRODUCTS "${disk_header}"
      COMMAND ${tool} --bundle --from-disk ${disk_options} --eol=lf "--output=${disk_dir}/${name}.c"
              "--header=${disk_fresh}/${name}.h" -- ${inputs}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different "${disk_fresh}/${name}.h" "${disk_dir}/${name}.h"
      DEPENDS Tessaloom::tessaloom-cli ${mime_types}
      COMMENT "Writing where the files of ${name} are for ${target}"
      VERBATIM)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _tessaloom_bundle_made [==[${disk_text}]==] [==[${files}]==])")
  endif()
  _tessaloom_only(array_output "${embedded}" "${array}")
  _tessaloom_only(header_output "${embedded}" "${dir}/${name}.h")
  add_custom_command(
    OUTPUT "${array_output}"
    BYPRODUCTS "${header_output}"
    COMMAND ${tool} ${options} ${outputs}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${fresh_dir}/${name}.h" "${dir}/${name}.h"
    DEPENDS "${stamp}" Tessaloom::tessaloom-cli ${object_like} ${mime_types}
    COMMENT "Bundling ${name} for ${target}"
    VERBATIM)
  if(DEFINED arg_FROM_DISK)
    _tessaloom_add_output(${target} ${form} "${array}" "${dir}" ${name} "$<NOT:${disk}>")
    _tessaloom_add_output(${target} STRING "${disk_dir}/${name}.c" "${disk_dir}" ${name} "${disk}")
  else()
    _tessaloom_add_output(${target} ${form} "${array}" "${dir}" ${name})
  endif()

  # The header includes zstd.h or zlib.h, so its includers need them too.
  _tessaloom_usage_scope(scope ${target})
  if(arg_COMPRESS MATCHES "^zstd(:|$)")
    find_package(zstd CONFIG QUIET)
    if(TARGET zstd::libzstd_shared AND NOT WIN32)
      target_link_libraries(${target} ${scope} zstd::libzstd_shared)
    elseif(TARGET zstd::libzstd_static)
      target_link_libraries(${target} ${scope} zstd::libzstd_static)
    else()
      find_library(TESSALOOM_ZSTD_LIBRARY NAMES zstd libzstd)
      find_path(TESSALOOM_ZSTD_INCLUDE_DIR zstd.h)
      if(NOT TESSALOOM_ZSTD_LIBRARY OR NOT TESSALOOM_ZSTD_INCLUDE_DIR)
        message(FATAL_ERROR "tessaloom_embed_bundle: COMPRESS zstd needs libzstd (Debian: libzstd-dev)")
      endif()
      target_link_libraries(${target} ${scope} "${TESSALOOM_ZSTD_LIBRARY}")
      target_include_directories(${target} ${scope} "${TESSALOOM_ZSTD_INCLUDE_DIR}")
    endif()
  elseif(arg_COMPRESS MATCHES "^zlib(:|$)")
    find_package(ZLIB REQUIRED)
    target_link_libraries(${target} ${scope} ZLIB::ZLIB)
  endif()
endfunction()

# _tessaloom_only(<var> <condition> <path>): <path> as an output stated
# only where the generator expression <condition> gives 1, or as it is when
# <condition> is "".
function(_tessaloom_only var condition path)
  if(condition STREQUAL "")
    set(${var} "${path}" PARENT_SCOPE)
  else()
    set(${var} "$<${condition}:${path}>" PARENT_SCOPE)
  endif()
endfunction()

# Makes <stamp>, the bundle's stamp or the text of a bundle read from the
# disk (as the output was stated), wait for the rules of this directory
# that make any of <files>.
function(_tessaloom_bundle_made stamp files)
  foreach(file IN LISTS files)
    get_source_file_property(generated "${file}" GENERATED)
    if(generated)
      add_custom_command(OUTPUT "${stamp}" APPEND DEPENDS "${file}")
    endif()
  endforeach()
endfunction()
