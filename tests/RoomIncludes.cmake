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
#   convert/   object/, binary/, format/, options/, save/, io/, platform/, error/
#   bundle/    convert/, object/, binary/, format/, options/, save/, io/, platform/, error/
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
set(may_include_convert object binary format options save io platform error)
set(may_include_bundle convert object binary format options save io platform error)
set(rooms error platform args binary options io format object save convert bundle)

set(faults "")
file(GLOB_RECURSE files RELATIVE "${CORE_DIR}" "${CORE_DIR}/*.h" "${CORE_DIR}/*.cpp")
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
    endif()
  endforeach()
endforeach()
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "includes between the core's rooms:\n  ${text}")
endif()
