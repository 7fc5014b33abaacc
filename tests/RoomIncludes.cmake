# Fails when a file of the core includes a room above its own, or names a
# header of the core without its room. The rooms, each with those it may
# include besides itself:
#   error/     nothing
#   platform/  error/
#   args/      error/
#   binary/    error/
#   options/   error/
#   io/        platform/, error/
#   format/    options/, io/, platform/, error/
#   object/    binary/, format/, options/, io/, platform/, error/
#   save/      io/, platform/, error/
#   stage0/    format/, options/, save/, io/, platform/, error/ (the build's
#              stage 0, which the rooms above are built from)
#   convert/   object/, binary/, format/, options/, save/, io/, platform/, error/
#   bundle/    convert/, object/, binary/, format/, options/, save/, io/, platform/, error/
# bundle/runtime/ is C for the programs that use a bundle: its files include
# the C library and one another by their bare names, zstd's and zlib's
# headers only in the sections for them (#ifdef TSL_WITH_ZSTD, _ZLIB), and
# the system's only in the reader of the disk's (TSL_WITH_DISK); only the
# streaming read (BundleStream.h) and the reader of the disk allocate, so
# only they take stdlib.h. Of its files the rest of the core includes only
# those it shares with the reader: the layout, the hash, the rules of paths
# (BundlePaths.h), the entity tag (BundleSha256.h) and the block of the disk
# (BundleDiskFormat.h).
cmake_minimum_required(VERSION 3.25)
set(may_include_error "")
set(may_include_platform error)
set(may_include_args error)
set(may_include_binary error)
set(may_include_options error)
set(may_include_io platform error)
set(may_include_format options io platform error)
set(may_include_object binary format options io platform error)
set(may_include_save io platform error)
set(may_include_stage0 format options save io platform error)
set(may_include_convert object binary format options save io platform error)
set(may_include_bundle convert object binary format options save io platform error)
set(rooms error platform args binary options io format object save stage0 convert bundle)

set(runtime_shared bundle/runtime/BundleFormat.h bundle/runtime/BundleHash.h bundle/runtime/BundlePaths.h
    bundle/runtime/BundleSha256.h bundle/runtime/BundleDiskFormat.h)
set(c_library assert.h complex.h ctype.h errno.h fenv.h float.h inttypes.h iso646.h limits.h locale.h
    math.h setjmp.h signal.h stdalign.h stdarg.h stdatomic.h stdbool.h stddef.h stdint.h stdio.h
    stdlib.h stdnoreturn.h string.h tgmath.h threads.h time.h uchar.h wchar.h wctype.h)
# The C library's headers that only some of the run-time files may include:
# those that allocate, the streaming read and the reader of the disk.
set(only_stdlib.h bundle/runtime/BundleStream.h bundle/runtime/BundleDiskSystem.h bundle/runtime/BundleDiskWalk.h
    bundle/runtime/BundleDiskFiles.h)
# The headers a section may include besides the C library: the reader of
# the disk calls the system, POSIX's or Windows'.
set(section_ZSTD zstd.h intrin.h)
set(section_ZLIB zlib.h)
set(section_DISK windows.h dirent.h fcntl.h pthread.h sys/stat.h unistd.h)

set(faults "")

# The run-time files: their includes, and the sections they stand in.
file(GLOB runtime_files RELATIVE "${CORE_DIR}" "${CORE_DIR}/bundle/runtime/*")
foreach(file IN LISTS runtime_files)
  if(NOT file MATCHES "\\.[ch]$")
    list(APPEND faults "${file}: not a C file")
    continue()
  endif()
  set(open "")
  file(STRINGS "${CORE_DIR}/${file}" lines REGEX "^#")
  foreach(line IN LISTS lines)
    if(line MATCHES "^#ifdef TSL_WITH_([A-Z0-9_]+)")
      list(PREPEND open "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^#if")
      list(PREPEND open "-")
    elseif(line MATCHES "^#endif" AND open)
      list(POP_FRONT open)
    elseif(line MATCHES "^#include \"([^\"]+)\"")
      set(included "${CMAKE_MATCH_1}")
      if(included MATCHES "/" OR NOT EXISTS "${CORE_DIR}/bundle/runtime/${included}")
        list(APPEND faults "${file}: includes \"${included}\", not a file of bundle/runtime/")
      endif()
    elseif(line MATCHES "^#include <([^>]+)>")
      set(header "${CMAKE_MATCH_1}")
      set(allowed ${c_library})
      foreach(section IN LISTS open)
        list(APPEND allowed ${section_${section}})
      endforeach()
      if(NOT header IN_LIST allowed)
        list(APPEND faults "${file}: includes <${header}>, not of the C library (or its section's)")
      elseif(DEFINED only_${header} AND NOT file IN_LIST only_${header})
        list(APPEND faults "${file}: includes <${header}>, which only ${only_${header}} may")
      endif()
    elseif(line MATCHES "^#include")
      list(APPEND faults "${file}: ${line}")
    endif()
  endforeach()
endforeach()

file(GLOB_RECURSE files RELATIVE "${CORE_DIR}" "${CORE_DIR}/*.h" "${CORE_DIR}/*.cpp")
list(REMOVE_ITEM files ${runtime_files})
foreach(file IN LISTS files)
  string(REGEX MATCH "^[^/]+" room "${file}")
  if(NOT room IN_LIST rooms)
    list(APPEND faults "${file}: outside every room")
    continue()
  endif()
  file(STRINGS "${CORE_DIR}/${file}" lines REGEX "^#include \"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" included "${line}")
    string(REGEX MATCH "^[^/]+" included_room "${included}")
    if(included STREQUAL included_room)
      list(APPEND faults "${file}: \"${included}\" does not say its room")
    elseif(NOT included_room STREQUAL room AND NOT included_room IN_LIST may_include_${room})
      list(APPEND faults "${file}: ${room}/ includes \"${included}\"")
    elseif(included MATCHES "^bundle/runtime/" AND NOT included IN_LIST runtime_shared)
      list(APPEND faults "${file}: includes \"${included}\", which the core embeds and never compiles")
    endif()
  endforeach()
endforeach()
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "includes between the core's rooms:\n  ${text}")
endif()
