# Run by ctest (see CMakeLists.txt here) with BUILD_DIR, SOURCE_DIR, WORK_DIR,
# LIBDIR, GENERATOR, MAKE_PROGRAM, C_COMPILER and CXX_COMPILER set.
cmake_minimum_required(VERSION 3.25)

set(prefix ${WORK_DIR}/prefix)
set(example ${WORK_DIR}/example)
set(data ${example}/data/message.txt)
set(compilers
  -G ${GENERATOR} -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}
  -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER})

include(${CMAKE_CURRENT_LIST_DIR}/Run.cmake)

# What the example must print for `file`: its size and FNV-1a checksum,
# once from C and once from C++.
function(expected_report file out)
  file(SIZE ${file} size)
  fnv(${file} hash)
  set(${out} "C:   ${size} bytes, FNV-1a ${hash}\nC++: ${size} bytes, FNV-1a ${hash}\n" PARENT_SCOPE)
endfunction()

# Stops the test when `output` lacks `text` though `wanted`, saying `missing`,
# or holds it though not `wanted`, saying `present`.
function(expect_in output text wanted missing present)
  string(FIND "${output}" "${text}" at)
  if(wanted AND at EQUAL -1)
    message(FATAL_ERROR "${missing}:\n${output}")
  elseif(NOT wanted AND NOT at EQUAL -1)
    message(FATAL_ERROR "${present}:\n${output}")
  endif()
endfunction()

# Builds in `build_dir` and checks whether the data was converted again and
# whether the files that include its header were compiled again.
function(build build_dir converts recompiles)
  run(output ${CMAKE_COMMAND} --build ${build_dir})
  expect_in("${output}" "Embedding data/message.txt as message_txt" ${converts}
            "the changed data was not converted" "the unchanged data was converted again")
  expect_in("${output}" "reader.cpp.o" ${recompiles}
            "the header changed but reader.cpp was not compiled again"
            "the header's text did not change, yet reader.cpp was compiled again")
endfunction()

function(check_program program)
  run(output ${program})
  expected_report(${data} expected)
  if(NOT output STREQUAL expected)
    message(FATAL_ERROR "${program} printed\n${output}instead of\n${expected}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${SOURCE_DIR}/examples/embed/ DESTINATION ${example})

# The installed package, from this build tree.
run(ignored ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --component cli)
foreach(file TessaloomConfig.cmake TessaloomConfigVersion.cmake)
  if(NOT EXISTS ${prefix}/${LIBDIR}/cmake/Tessaloom/${file})
    message(FATAL_ERROR "${file} is not in ${prefix}/${LIBDIR}/cmake/Tessaloom")
  endif()
endforeach()

# Builds the example in `build_dir` against the installed package, with the
# generator and compilers given after it, and rebuilds it after each change
# of its data.
function(check_rebuilds build_dir)
  file(COPY_FILE ${SOURCE_DIR}/examples/embed/data/message.txt ${data})
  run(ignored ${CMAKE_COMMAND} -S ${example} -B ${build_dir} ${ARGN} -DCMAKE_PREFIX_PATH=${prefix})
  build(${build_dir} TRUE TRUE)
  check_program(${build_dir}/embed_example)
  build(${build_dir} FALSE FALSE)

  # Other bytes of the same size: converted again, but the header keeps its
  # text and its time, so its includers are not compiled again.
  set(header ${build_dir}/tessaloom/message_txt.h)
  file(READ ${header} header_before)
  file(TIMESTAMP ${header} time_before "%Y-%m-%dT%H:%M:%S.%f")
  file(SIZE ${data} size)
  string(REPEAT "Same size, other bytes. " 10 text)
  string(SUBSTRING "${text}" 0 ${size} text)
  file(WRITE ${data} "${text}")
  build(${build_dir} TRUE FALSE)
  file(READ ${header} header_after)
  file(TIMESTAMP ${header} time_after "%Y-%m-%dT%H:%M:%S.%f")
  if(NOT header_after STREQUAL header_before OR NOT time_after STREQUAL time_before)
    message(FATAL_ERROR "the header was replaced (${time_before}, now ${time_after}):\n${header_after}")
  endif()
  check_program(${build_dir}/embed_example)

  string(ASCII 1 2 127 control)
  file(WRITE ${data} "Changed: ${control} and a longer line than before, to change the size too.\n")
  build(${build_dir} TRUE TRUE)
  check_program(${build_dir}/embed_example)
endfunction()
check_rebuilds(${WORK_DIR}/installed ${compilers})
# The same example for Windows, cross-built with mingw-w64 against the
# installed tool, which runs on this machine: the default form is a COFF
# object linked by GNU ld, and the program runs under wine where wine can
# start it (not Debian's wine on arm64, which starts ARM64 programs only).
find_program(mingw_gcc x86_64-w64-mingw32-gcc-posix)
find_program(wine wine)
if(mingw_gcc AND wine)
  probe_failure(wine wine_cannot)
  set(win_build ${WORK_DIR}/mingw)
  run(ignored ${CMAKE_COMMAND} -S ${example} -B ${win_build} -G ${GENERATOR} -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}
      -DCMAKE_TOOLCHAIN_FILE=${SOURCE_DIR}/cmake/toolchains/mingw-w64-x86_64.cmake
      -DTessaloom_DIR=${prefix}/${LIBDIR}/cmake/Tessaloom)
  run(ignored ${CMAKE_COMMAND} --build ${win_build})
  if(NOT EXISTS ${win_build}/tessaloom/message_txt.obj)
    message(FATAL_ERROR "the Windows build did not embed the data as an object file")
  endif()
endif()
if(mingw_gcc AND wine AND wine_cannot)
  message(STATUS "embed_example.exe: not run, ${wine_cannot}")
elseif(mingw_gcc AND wine)
  # wine's first program in a prefix starts its services, which keep the
  # output they were given: a file here, never a pipe this test waits on.
  set(wine_env ${CMAKE_COMMAND} -E env WINEPREFIX=${WORK_DIR}/wine WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=)
  file(MAKE_DIRECTORY ${WORK_DIR}/wine)
  # script/wine: see there why wine may fail at its start otherwise.
  execute_process(COMMAND ${wine_env} ${SOURCE_DIR}/script/wine cmd /c exit OUTPUT_FILE ${WORK_DIR}/wine-start.txt
                  ERROR_FILE ${WORK_DIR}/wine-start.txt INPUT_FILE /dev/null TIMEOUT 300)
  execute_process(COMMAND ${wine_env} ${SOURCE_DIR}/script/wine ${win_build}/embed_example.exe RESULT_VARIABLE status
                  OUTPUT_FILE ${WORK_DIR}/wine-out.txt ERROR_FILE ${WORK_DIR}/wine-err.txt INPUT_FILE /dev/null
                  TIMEOUT 120)
  execute_process(COMMAND ${wine_env} wineserver -k)
  file(READ ${WORK_DIR}/wine-out.txt output)
  string(REPLACE "\r" "" output "${output}")
  expected_report(${data} expected)
  if(NOT status EQUAL 0 OR NOT output STREQUAL expected)
    file(READ ${WORK_DIR}/wine-err.txt errors)
    message(FATAL_ERROR "embed_example.exe under wine (${status}) printed\n${output}instead of\n${expected}${errors}")
  endif()
endif()

# Make, unlike Ninja, cannot see that a rule left one of its outputs alone:
# the header must be kept out of the rule's outputs for it.
find_program(make NAMES gmake make)
if(make AND NOT GENERATOR STREQUAL "Unix Makefiles")
  check_rebuilds(${WORK_DIR}/installed-make -G "Unix Makefiles" -DCMAKE_MAKE_PROGRAM=${make}
                 -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER})
endif()

# Mistakes that would otherwise surface late, as a puzzling build failure or
# in CMake's own words, stop the configuration with a message naming them.
set(app "add_executable(app \"${example}/reader.cpp\")")
function(expect_configure_error name languages body message)
  set(dir ${WORK_DIR}/${name})
  file(WRITE ${dir}/CMakeLists.txt "
cmake_minimum_required(VERSION 3.25)
project(${name} LANGUAGES ${languages})
find_package(Tessaloom 1 REQUIRED)
${body}
")
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${dir} -B ${dir}/build ${compilers} -DCMAKE_PREFIX_PATH=${prefix}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(REGEX REPLACE "[ \n]+" " " flat "${output}") # CMake wraps long messages
  string(FIND "${flat}" "${message}" at)
  if(status EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "${name}: expected the message '${message}', got (${status}):\n${output}")
  endif()
endfunction()
expect_configure_error(without_c CXX "${app}\ntessaloom_embed(app \"${data}\" STRING)" "the generated array is C")
expect_configure_error(bad_name "C CXX" "${app}\ntessaloom_embed(app \"${data}\" NAME 1st)"
                       "NAME '1st' is not a C identifier")
expect_configure_error(before_target "C CXX" "tessaloom_embed(app \"${data}\")\n${app}"
                       "call tessaloom_embed() after add_executable()/add_library() of app")
expect_configure_error(missing_input "C CXX" "${app}\ntessaloom_embed(app data/nots.txt)"
                       "the input 'data/nots.txt' does not exist")
expect_configure_error(directory_input "C CXX" "${app}\ntessaloom_embed(app \"${example}/data\")"
                       "is a directory")
foreach(case "LINE_LENGTH;500;128" "LINE_LENGTH;0;128" "PAD_FILE;17;16" "PAD_FILE;4x;16")
  list(GET case 0 keyword)
  list(GET case 1 value)
  list(GET case 2 max)
  expect_configure_error(range_${keyword}_${value} "C CXX" "${app}\ntessaloom_embed(app \"${data}\" ${keyword} ${value})"
                         "${keyword} needs a whole number from 1 to ${max}, not ${keyword} '${value}'")
endforeach()
expect_configure_error(string_hex "C CXX" "${app}\ntessaloom_embed(app \"${data}\" STRING HEX)"
                       "HEX cannot be used with STRING: A string literal has no hexadecimal values; drop one of them")
expect_configure_error(string_int "C CXX" "${app}\ntessaloom_embed(app \"${data}\" STRING TYPE int)"
                       "STRING needs a character TYPE (char, signed char, unsigned char, uint8_t or int8_t), not TYPE 'int'")
expect_configure_error(array_string "C CXX" "${app}\ntessaloom_embed(app \"${data}\" ARRAY STRING)"
                       "STRING and ARRAY ask for different forms")
expect_configure_error(object_string "C CXX" "${app}\ntessaloom_embed(app \"${data}\" STRING OBJECT)"
                       "OBJECT and STRING ask for different forms")
expect_configure_error(object_hex "C CXX" "${app}\ntessaloom_embed(app \"${data}\" OBJECT HEX)"
                       "HEX cannot be used with OBJECT: An object file holds the bytes, not text")
expect_configure_error(object_line_length "C CXX" "${app}\ntessaloom_embed(app \"${data}\" OBJECT LINE_LENGTH 8)"
                       "LINE_LENGTH cannot be used with OBJECT")
expect_configure_error(object_int "C CXX" "${app}\ntessaloom_embed(app \"${data}\" OBJECT TYPE int)"
                       "OBJECT needs a character TYPE (char, signed char, unsigned char, uint8_t or int8_t), not TYPE 'int'")
# A compiler that makes another object format: gcc without __ELF__.
expect_configure_error(object_unknown "C CXX" "${app}
function(embed_for_another_format)
  set(CMAKE_C_FLAGS -U__ELF__)
  tessaloom_embed(app \"${data}\" OBJECT)
endfunction()
embed_for_another_format()" "OBJECT needs a compiler whose object files tessaloom-cli writes; the probe compiled with ${C_COMPILER} found objects of a format tessaloom-cli does not write")
expect_configure_error(bundle_encodings "C CXX"
                       "${app}\ntessaloom_embed_bundle(app NAME web DIRECTORY \"${example}/data\" ENCODINGS gzip lzma)"
                       "ENCODINGS needs one or more of br, gzip or zstd, not ENCODINGS 'gzip;lzma'")
foreach(case "zstd:23;a level from 1 to 22 after 'zstd:'" "zlib:0;a level from 1 to 9 after 'zlib:'"
             "zstd:x;zstd or zlib, each with :<level> or without" "lz4;zstd or zlib, each with :<level> or without")
  list(GET case 0 value)
  list(GET case 1 needs)
  string(MAKE_C_IDENTIFIER "${value}" id)
  expect_configure_error(bundle_compress_${id} "C CXX"
                         "${app}\ntessaloom_embed_bundle(app NAME web DIRECTORY \"${example}/data\" COMPRESS ${value})"
                         "COMPRESS needs ${needs}, not COMPRESS '${value}'")
endforeach()
expect_configure_error(same_file_twice "C CXX"
                       "${app}\ntessaloom_embed(app \"${data}\")\ntessaloom_embed(app \"${data}\" ARRAY)"
                       "NAME 'message_txt', made from the input's file name, is already used")
expect_configure_error(same_name_twice "C CXX"
                       "${app}\nadd_executable(other \"${example}/reader.cpp\")
tessaloom_embed(app \"${data}\" NAME blob)\ntessaloom_embed(other \"${example}/main.c\" NAME blob)"
                       "NAME 'blob' is already used")

# Tessaloom as a subdirectory, without Qt: the CLI is built here. A second
# library embeds the same data in every form and with every option, to be
# compared with what the installed tool writes for the options listed with
# each; one input is made by a rule given after the call.
file(WRITE ${WORK_DIR}/in-tree/CMakeLists.txt "
cmake_minimum_required(VERSION 3.25)
project(InTree LANGUAGES C CXX)
add_subdirectory(\"${SOURCE_DIR}\" tessaloom-build)
add_subdirectory(\"${example}\" example)
add_library(options STATIC)
tessaloom_embed(options \"${data}\" NAME plain)
tessaloom_embed(options \"${data}\" NAME array ARRAY)
tessaloom_embed(options \"${data}\" NAME every TYPE \" signed   char\" CONST ALIGN
                LINE_LENGTH 5 PAD_FILE 16 OUTPUT_DIR generated)
tessaloom_embed(options \"${data}\" NAME hex HEX)
tessaloom_embed(options \"${data}\" NAME wide TYPE int)
tessaloom_embed(options \"${data}\" NAME text STRING CONST LINE_LENGTH 7)
tessaloom_embed(options \"${data}\" NAME object OBJECT CONST ALIGN PAD_FILE 16 TYPE uint8_t)
function(embed_for_another_format)
  set(CMAKE_C_FLAGS -U__ELF__)
  tessaloom_embed(options \"${data}\" NAME other)
endfunction()
embed_for_another_format()
function(embed_for_another_compiler)
  set(CMAKE_C_FLAGS -U__ELF__)
  set(CMAKE_C_COMPILER_ID XL)
  tessaloom_embed(options \"${data}\" NAME xl)
endfunction()
embed_for_another_compiler()
tessaloom_embed_bundle(options NAME web DIRECTORY \"${example}/data\" ENCODINGS gzip zstd MIME_TYPES web.types
                       STRING OUTPUT_DIR web)
tessaloom_embed(options \"\${CMAKE_CURRENT_BINARY_DIR}/made.bin\" NAME made)
add_custom_command(OUTPUT made.bin
  COMMAND \${CMAKE_COMMAND} -E copy \"${data}\" made.bin
  DEPENDS \"${data}\")
")
file(WRITE ${WORK_DIR}/in-tree/web.types "text/x-message txt\n")
run(ignored ${CMAKE_COMMAND} -S ${WORK_DIR}/in-tree -B ${WORK_DIR}/in-tree/build ${compilers}
    -DTESSALOOM_GUI=OFF)
file(STRINGS ${WORK_DIR}/in-tree/build/CMakeCache.txt cache REGEX "^(Qt6_DIR|GTest_DIR|GTEST_INCLUDE_DIR|benchmark_DIR):")
if(cache)
  message(FATAL_ERROR "a subproject without the GUI looked for what it does not need: ${cache}")
endif()
build(${WORK_DIR}/in-tree/build TRUE TRUE)
check_program(${WORK_DIR}/in-tree/build/example/embed_example)

# Compares <folder>/<name>.<extension> and <name>.h of the in-tree build
# with what the installed tool writes with the given options (the text
# forms with LF line breaks).
function(expect_same_as_tool folder name extension)
  set(eol --eol=lf)
  if(extension STREQUAL "o")
    set(eol "")
  endif()
  run(ignored ${prefix}/bin/tessaloom-cli ${ARGN} ${eol} --name=${name} -o ${WORK_DIR}/${name}.${extension}
      --header ${WORK_DIR}/${name}.h ${data})
  foreach(file ${name}.${extension} ${name}.h)
    file(READ ${WORK_DIR}/in-tree/build/${folder}/${file} got HEX)
    file(READ ${WORK_DIR}/${file} want HEX)
    if(NOT got STREQUAL want)
      message(FATAL_ERROR "${folder}/${file} differs from what tessaloom-cli writes with ${ARGN}")
    endif()
  endforeach()
endfunction()
# The object form is written for the target of the probe's object.
file(GLOB probe ${WORK_DIR}/in-tree/build/CMakeFiles/tessaloom_probe/*/probe.a)
list(LENGTH probe probes)
if(NOT probes EQUAL 1)
  message(FATAL_ERROR "expected one probe that compiled, found: ${probe}")
endif()
expect_same_as_tool(tessaloom plain o --object-like=${probe})
expect_same_as_tool(tessaloom array c)
expect_same_as_tool(generated every c --string "--type= signed   char" --const --align --line-length=5 --pad-file=16)
expect_same_as_tool(tessaloom hex c --hex)
expect_same_as_tool(tessaloom wide c --type=int)
expect_same_as_tool(tessaloom text c --string --const --line-length=7)
expect_same_as_tool(tessaloom object o --object-like=${probe} --const --align --pad-file=16 --type=uint8_t)
expect_same_as_tool(tessaloom other c --string --line-length=128)
expect_same_as_tool(tessaloom xl c)
expect_same_as_tool(tessaloom made o --object-like=${probe})
# The bundle's keywords, against the tool's options (the table's type for
# .txt, text/x-message, is not the one built in, text/plain).
run(ignored ${prefix}/bin/tessaloom-cli --bundle --encodings=gzip,zstd --mime-types=${WORK_DIR}/in-tree/web.types
    --eol=lf --name=web -o ${WORK_DIR}/web.c --header ${WORK_DIR}/web.h ${example}/data)
foreach(file web.c web.h)
  file(READ ${WORK_DIR}/in-tree/build/web/${file} got HEX)
  file(READ ${WORK_DIR}/${file} want HEX)
  if(NOT got STREQUAL want)
    message(FATAL_ERROR "web/${file} differs from what tessaloom-cli writes with --encodings and --mime-types")
  endif()
endforeach()
