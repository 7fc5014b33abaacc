# Run by ctest with BUILD_DIR, SOURCE_DIR, WORK_DIR, LIBDIR, C_COMPILER,
# CXX_COMPILER and MAKE_PROGRAMS ("Ninja=<ninja>;Unix Makefiles=<make>").
# Installs the package and, with each generator, builds two projects with
# tessaloom_embed_bundle(): one that bundles a folder several ways (forms,
# compressions, patterns, a static library's bundle used by a program, a
# file a rule makes), and one whose folder holds a file for every
# character a name may hold. Checks that adding, removing and changing a
# file rebuilds the bundles on the next build, and that a build with
# nothing changed runs only the steps that check the files: no bundle is
# made, nothing compiled or linked, no output touched.
cmake_minimum_required(VERSION 3.25)

set(prefix ${WORK_DIR}/prefix)
set(project ${WORK_DIR}/project)
set(odd_project ${WORK_DIR}/odd)
set(targets obj text zst zl chosen libuser ifaceuser made)

include(${SOURCE_DIR}/tests/embed/Run.cmake)

# What check_bundle.c prints for the files of data/ under `prefix`, plus
# extra.txt when `with_extra`, leaving out the paths `leave_out` matches,
# the columns of the data in place, the hash and the type, and the line of
# codings left out.
function(expected prefix with_extra leave_out out)
  file(GLOB_RECURSE found RELATIVE ${project}/data ${project}/data/*)
  set(entries "")
  foreach(path IN LISTS found)
    if(NOT leave_out STREQUAL "" AND path MATCHES "${leave_out}")
      continue()
    endif()
    list(APPEND entries "${prefix}${path}|${project}/data/${path}")
  endforeach()
  if(with_extra)
    list(APPEND entries "${prefix}extra.txt|${project}/extra.txt")
  endif()
  list(SORT entries)
  set(text "")
  list(LENGTH entries count)
  foreach(entry IN LISTS entries)
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 path)
    list(GET entry 1 file)
    file(SIZE ${file} size)
    fnv(${file} hash)
    string(APPEND text "${path}\t${size}\t${hash}\n")
  endforeach()
  set(${out} "${text}end ${count}\n" PARENT_SCOPE)
endfunction()

# What check_bundle.c prints, the columns of the data in place, the hash
# and the type, and the line of codings left out.
function(listing program out)
  run(output ${program})
  string(REGEX REPLACE "\t[-0-9a-f]+\t[0-9a-f]+\t[^\t\n]+\n" "\n" output "${output}")
  string(REGEX REPLACE "codings [0-9]+\n" "" output "${output}")
  set(${out} "${output}" PARENT_SCOPE)
endfunction()

function(check_programs build_dir)
  foreach(target IN LISTS targets)
    listing(${build_dir}/${target} output)
    if(target STREQUAL "obj")
      expected("res/" TRUE "" want)
    elseif(target STREQUAL "chosen")
      expected("" FALSE "(^|/)[.]|[.]tmp$" want)
    elseif(target STREQUAL "made")
      fnv(${project}/extra.txt hash)
      file(SIZE ${project}/extra.txt size)
      set(want "made.txt\t${size}\t${hash}\nend 1\n")
    else()
      expected("" FALSE "" want)
    endif()
    if(NOT output STREQUAL want)
      message(FATAL_ERROR "${target} printed\n${output}instead of\n${want}")
    endif()
  endforeach()
endfunction()

# The modification times, to the nanosecond, of every file beneath `dir`
# but CMake's and the generator's own records, which a build with nothing
# to do may still write; "" where there is no stat(1).
function(output_times dir out)
  find_program(STAT stat)
  set(times "")
  if(STAT)
    file(GLOB_RECURSE files LIST_DIRECTORIES false ${dir}/*)
    list(FILTER files EXCLUDE REGEX "/CMakeFiles/|/[.]ninja_|/Makefile$|[.]cmake$|/CMakeCache.txt$")
    # The stamps and the headers as first written.
    file(GLOB_RECURSE fresh LIST_DIRECTORIES false ${dir}/CMakeFiles/tessaloom_embed/*)
    list(APPEND files ${fresh})
    if(files)
      run(times ${STAT} -c "%y %n" ${files})
    endif()
  endif()
  set(${out} "${times}" PARENT_SCOPE)
endfunction()

# A build with nothing changed: only the steps that check the files run
# (with Ninja, "[1/8] Checking the files of assets for obj"; with Make, the
# same, and "Built target"), and no output changes.
function(build_unchanged build_dir)
  output_times(${build_dir} before)
  run(output ${CMAKE_COMMAND} --build ${build_dir})
  string(REGEX MATCHALL "(Bundling|Building|Linking|Generating|Copying)[^\n]*" ran "${output}")
  if(ran)
    message(FATAL_ERROR "a build with nothing changed ran ${ran}:\n${output}")
  endif()
  string(FIND "${output}" "Checking the files of" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "a build checked no files:\n${output}")
  endif()
  output_times(${build_dir} after)
  if(NOT before STREQUAL after)
    message(FATAL_ERROR "a build with nothing changed touched outputs:\n${before}\nthen\n${after}")
  endif()
endfunction()

# Builds and checks which bundles were made again (`bundled`, a list of
# targets) and whether check.c was compiled again.
function(build build_dir bundled compiles)
  if(NOT bundled AND NOT compiles)
    build_unchanged(${build_dir})
    check_programs(${build_dir})
    return()
  endif()
  run(output ${CMAKE_COMMAND} --build ${build_dir})
  foreach(target IN LISTS targets)
    set(bundle_target ${target})
    if(target STREQUAL "libuser")
      set(bundle_target assetlib)
    elseif(target STREQUAL "ifaceuser")
      set(bundle_target ifacelib)
    endif()
    string(FIND "${output}" "Bundling assets for ${bundle_target}" at)
    if(target IN_LIST bundled AND at EQUAL -1)
      message(FATAL_ERROR "the bundle of ${target} was not made again:\n${output}")
    elseif(NOT target IN_LIST bundled AND NOT at EQUAL -1)
      message(FATAL_ERROR "the bundle of ${target} was made again though nothing it holds changed:\n${output}")
    endif()
  endforeach()
  string(FIND "${output}" "check.c.o" at)
  if(compiles AND at EQUAL -1)
    message(FATAL_ERROR "check.c was not compiled:\n${output}")
  elseif(NOT compiles AND NOT at EQUAL -1)
    message(FATAL_ERROR "check.c was compiled again, though the headers did not change:\n${output}")
  endif()
  check_programs(${build_dir})
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
run(ignored ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --component cli)
file(MAKE_DIRECTORY ${project})
file(COPY_FILE ${SOURCE_DIR}/tests/bundle/check_bundle.c ${project}/check.c)
# A library that uses its bundle itself, and a program that links the
# library and includes its bundle's header; the same with an interface
# library, whose users build its bundle's text.
file(WRITE ${project}/lib.c "#include \"assets.h\"\nsize_t lib_files(void) { return assets_count(); }\n")
file(WRITE ${project}/CMakeLists.txt [=[
cmake_minimum_required(VERSION 3.25)
project(BundleRebuild LANGUAGES C CXX)
find_package(Tessaloom 1 REQUIRED)
foreach(target obj text zst zl chosen made)
  add_executable(${target} check.c)
endforeach()
tessaloom_embed_bundle(obj NAME assets DIRECTORY data FILES extra.txt PREFIX res OUTPUT_DIR bundle-obj)
tessaloom_embed_bundle(text NAME assets DIRECTORY data STRING OUTPUT_DIR bundle-text)
tessaloom_embed_bundle(zst NAME assets DIRECTORY data COMPRESS zstd:19 OUTPUT_DIR bundle-zst)
tessaloom_embed_bundle(zl NAME assets DIRECTORY data COMPRESS zlib OUTPUT_DIR bundle-zl)
tessaloom_embed_bundle(chosen NAME assets DIRECTORY data INCLUDE "*.txt" "sub/" EXCLUDE ".*" "*.tmp"
                       OUTPUT_DIR bundle-chosen)
add_library(assetlib STATIC lib.c)
tessaloom_embed_bundle(assetlib NAME assets DIRECTORY data COMPRESS zstd OUTPUT_DIR bundle-lib)
add_executable(libuser check.c)
target_link_libraries(libuser PRIVATE assetlib)
add_library(ifacelib INTERFACE)
tessaloom_embed_bundle(ifacelib NAME assets DIRECTORY data STRING OUTPUT_DIR bundle-iface)
add_executable(ifaceuser check.c)
target_link_libraries(ifaceuser PRIVATE ifacelib)
# A file a rule makes, given after the call.
tessaloom_embed_bundle(made NAME assets FILES ${CMAKE_CURRENT_BINARY_DIR}/made.txt OUTPUT_DIR bundle-made)
add_custom_command(OUTPUT made.txt COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/extra.txt made.txt
                   DEPENDS extra.txt)
]=])

# Every printable ASCII character but '/' and the letters and digits,
# blanks, control characters and non-ASCII letters, in names split here
# at '/': a string, never a CMake list, which would split them at ';' and
# join them after a '\'.
set(odd_names "a b.txt/tab\there/new\nline/carriage\rreturn/ünïcødé.txt/日本語.png/it's.txt/\
Tom & Jerry.png/semi;colon.txt/a:b.txt/quo\"te.txt/$dollar/\${brace}/$(paren)/#hash/%percent/*star/?q/|pipe/=eq/\
[br]/{cu}/(pa)/`bq`/~tilde/!bang/@at/^caret/+plus/,comma/-dash/.dot/_under/<lt>/>gt/]close/back\\slash/\
trailing\\/two\\\\/ lead/trail /\\ \"'&;")

# Takes the name before the first '/' of `rest` into `name`, and leaves
# in `rest` what follows it.
macro(take_odd_name)
  string(FIND "${rest}" "/" slash)
  if(slash EQUAL -1)
    set(name "${rest}")
    set(rest "")
  else()
    string(SUBSTRING "${rest}" 0 ${slash} name)
    math(EXPR after "${slash} + 1")
    string(SUBSTRING "${rest}" ${after} -1 rest)
  endif()
endmacro()

# Writes one file for each odd name, holding `tag` and the name, into
# `folder`.
function(write_odd folder tag)
  set(rest "${odd_names}")
  while(NOT rest STREQUAL "")
    take_odd_name()
    file(WRITE "${folder}/${name}" "${tag} ${name}")
  endwhile()
endfunction()

# What check_bundle.c prints for the files of `folder`, listed one by one
# in byte order (a sort of strings, never of a list).
function(odd_expected folder out)
  # Not by file(GLOB), whose list would split a name at ';': the names the
  # files were written under, and the one added.
  set(rest "${odd_names}/added")
  set(count 0)
  while(NOT rest STREQUAL "")
    take_odd_name()
    if(NOT EXISTS "${folder}/${name}")
      continue()
    endif()
    file(SIZE "${folder}/${name}" size)
    fnv("${folder}/${name}" hash)
    set(name_${count} "${name}")
    set(line_${count} "${name}\t${size}\t${hash}\n")
    math(EXPR count "${count} + 1")
  endwhile()
  set(text "")
  set(left ${count})
  while(left GREATER 0)
    set(least "")
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      if(DEFINED line_${i} AND (least STREQUAL "" OR "${name_${i}}" STRLESS "${name_${least}}"))
        set(least ${i})
      endif()
    endforeach()
    string(APPEND text "${line_${least}}")
    unset(line_${least})
    math(EXPR left "${left} - 1")
  endwhile()
  set(${out} "${text}end ${count}\n" PARENT_SCOPE)
endfunction()

function(check_odd build_dir)
  listing(${build_dir}/odd output)
  odd_expected(${odd_project}/names want)
  if(NOT output STREQUAL want)
    message(FATAL_ERROR "odd printed\n${output}instead of\n${want}")
  endif()
endfunction()

# A build after a change to the odd names' folder: the bundle is made
# again and the program linked again.
function(build_odd build_dir)
  run(output ${CMAKE_COMMAND} --build ${build_dir})
  foreach(step "Bundling assets for odd" "Linking C executable odd")
    string(FIND "${output}" "${step}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "'${step}' did not run:\n${output}")
    endif()
  endforeach()
  check_odd(${build_dir})
endfunction()

file(MAKE_DIRECTORY ${odd_project})
file(COPY_FILE ${SOURCE_DIR}/tests/bundle/check_bundle.c ${odd_project}/check.c)
file(WRITE ${odd_project}/CMakeLists.txt [=[
cmake_minimum_required(VERSION 3.25)
project(BundleNames LANGUAGES C)
find_package(Tessaloom 1 REQUIRED)
add_executable(odd check.c)
tessaloom_embed_bundle(odd NAME assets DIRECTORY names)
]=])

foreach(pair IN LISTS MAKE_PROGRAMS)
  string(REGEX MATCH "^([^=]+)=(.*)$" _ "${pair}")
  set(generator "${CMAKE_MATCH_1}")
  set(make_program "${CMAKE_MATCH_2}")
  string(MAKE_C_IDENTIFIER "${generator}" build_name)
  set(configure -G ${generator} -DCMAKE_MAKE_PROGRAM=${make_program} -DCMAKE_C_COMPILER=${C_COMPILER}
      -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_PREFIX_PATH=${prefix})

  set(build_dir ${WORK_DIR}/${build_name})
  file(REMOVE_RECURSE ${project}/data)
  file(WRITE ${project}/data/a.txt "first file\n")
  file(WRITE ${project}/data/sub/b.txt "second file\n")
  file(WRITE ${project}/data/sub/c.bin "a file of sub/\n")
  file(WRITE ${project}/data/.hidden "left out of chosen\n")
  file(WRITE ${project}/data/x.tmp "left out of chosen\n")
  file(WRITE ${project}/extra.txt "named alone\n")
  run(ignored ${CMAKE_COMMAND} -S ${project} -B ${build_dir} ${configure})
  build(${build_dir} "${targets}" TRUE)
  build(${build_dir} "" FALSE)
  file(WRITE ${project}/data/new/added.txt "added after the first build\n")
  build(${build_dir} "obj;text;zst;zl;chosen;libuser;ifaceuser" FALSE)
  # Left out by chosen's patterns: its bundle is not even made again.
  file(WRITE ${project}/data/new/later.tmp "left out of chosen\n")
  build(${build_dir} "obj;text;zst;zl;libuser;ifaceuser" FALSE)
  file(REMOVE ${project}/data/sub/b.txt)
  build(${build_dir} "obj;text;zst;zl;chosen;libuser;ifaceuser" FALSE)
  file(WRITE ${project}/data/a.txt "first file, changed\n")
  build(${build_dir} "obj;text;zst;zl;chosen;libuser;ifaceuser" FALSE)
  file(WRITE ${project}/extra.txt "named alone, changed\n")
  build(${build_dir} "obj;made" FALSE)
  build(${build_dir} "" FALSE)

  set(build_dir ${WORK_DIR}/odd_${build_name})
  file(REMOVE_RECURSE ${odd_project}/names)
  write_odd(${odd_project}/names first)
  run(ignored ${CMAKE_COMMAND} -S ${odd_project} -B ${build_dir} ${configure})
  build_odd(${build_dir})
  build_unchanged(${build_dir})
  file(WRITE "${odd_project}/names/semi;colon.txt" "changed")
  build_odd(${build_dir})
  file(WRITE "${odd_project}/names/added" "added")
  build_odd(${build_dir})
  file(REMOVE "${odd_project}/names/quo\"te.txt")
  build_odd(${build_dir})
  build_unchanged(${build_dir})
  check_odd(${build_dir})
endforeach()
