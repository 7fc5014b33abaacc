# Run by ctest (see CMakeLists.txt here) with BUILD_DIR, SOURCE_DIR, WORK_DIR,
# LIBDIR, GENERATOR, MAKE_PROGRAM, C_COMPILER and CXX_COMPILER set.
cmake_minimum_required(VERSION 3.25)

set(prefix ${WORK_DIR}/prefix)
set(example ${WORK_DIR}/example)
set(data ${example}/data/message.txt)
set(compilers
  -G ${GENERATOR} -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}
  -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER})

# Runs a command; stops the test when it fails. Its output goes to `out`.
function(run out)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}\n${output}")
  endif()
  set(${out} "${output}" PARENT_SCOPE)
endfunction()

# What the example must print for `file`: its size and FNV-1a checksum,
# once from C and once from C++.
function(expected_report file out)
  file(READ ${file} hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  set(hash 2166136261)
  string(REGEX MATCHALL ".." bytes "${hex}")
  foreach(byte IN LISTS bytes)
    math(EXPR hash "((${hash} ^ 0x${byte}) * 16777619) & 0xFFFFFFFF")
  endforeach()
  math(EXPR hash "${hash}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${hash}" 2 -1 hash)
  string(LENGTH "${hash}" length)
  math(EXPR zeros "8 - ${length}")
  string(REPEAT "0" ${zeros} pad)
  set(${out} "C:   ${size} bytes, FNV-1a ${pad}${hash}\nC++: ${size} bytes, FNV-1a ${pad}${hash}\n" PARENT_SCOPE)
endfunction()

# Builds in `build_dir` and checks whether the data was converted again.
function(build build_dir converts)
  run(output ${CMAKE_COMMAND} --build ${build_dir})
  string(FIND "${output}" "Embedding data/message.txt as message_txt" at)
  if(converts AND at EQUAL -1)
    message(FATAL_ERROR "the changed data was not converted:\n${output}")
  elseif(NOT converts AND NOT at EQUAL -1)
    message(FATAL_ERROR "the unchanged data was converted again:\n${output}")
  endif()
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

run(ignored ${CMAKE_COMMAND} -S ${example} -B ${WORK_DIR}/installed ${compilers}
    -DCMAKE_PREFIX_PATH=${prefix})
build(${WORK_DIR}/installed TRUE)
check_program(${WORK_DIR}/installed/embed_example)
build(${WORK_DIR}/installed FALSE)
string(ASCII 1 2 127 control)
file(WRITE ${data} "Changed: ${control} and a longer line than before, to change the size too.\n")
build(${WORK_DIR}/installed TRUE)
check_program(${WORK_DIR}/installed/embed_example)

# Mistakes that would otherwise surface as a puzzling build failure stop the
# configuration with a message.
function(expect_configure_error name languages call message)
  set(dir ${WORK_DIR}/${name})
  file(WRITE ${dir}/CMakeLists.txt "
cmake_minimum_required(VERSION 3.25)
project(${name} LANGUAGES ${languages})
find_package(Tessaloom 1 REQUIRED)
add_executable(app \"${example}/reader.cpp\")
${call}
")
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${dir} -B ${dir}/build ${compilers} -DCMAKE_PREFIX_PATH=${prefix}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(FIND "${output}" "${message}" at)
  if(status EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "${name}: expected the message '${message}', got (${status}):\n${output}")
  endif()
endfunction()
expect_configure_error(without_c CXX "tessaloom_embed(app \"${data}\")" "the generated array is C")
expect_configure_error(bad_name "C CXX" "tessaloom_embed(app \"${data}\" NAME 1st)"
                       "NAME '1st' is not a C identifier")

# Tessaloom as a subdirectory, without Qt: the CLI is built here. A second
# library embeds the same data with every option, to be compared with what
# the installed tool writes for the same options.
file(WRITE ${WORK_DIR}/in-tree/CMakeLists.txt "
cmake_minimum_required(VERSION 3.25)
project(InTree LANGUAGES C CXX)
add_subdirectory(\"${SOURCE_DIR}\" tessaloom-build)
add_subdirectory(\"${example}\" example)
add_library(options STATIC)
tessaloom_embed(options \"${data}\" NAME every TYPE \"signed char\" CONST ALIGN
                LINE_LENGTH 5 PAD_FILE 16 OUTPUT_DIR generated)
tessaloom_embed(options \"${data}\" NAME hex HEX)
tessaloom_embed(options \"${data}\" NAME text STRING CONST LINE_LENGTH 7)
")
run(ignored ${CMAKE_COMMAND} -S ${WORK_DIR}/in-tree -B ${WORK_DIR}/in-tree/build ${compilers}
    -DTESSALOOM_GUI=OFF)
file(STRINGS ${WORK_DIR}/in-tree/build/CMakeCache.txt cache REGEX "^(Qt6_DIR|GTest_DIR|GTEST_INCLUDE_DIR|benchmark_DIR):")
if(cache)
  message(FATAL_ERROR "a subproject without the GUI looked for what it does not need: ${cache}")
endif()
build(${WORK_DIR}/in-tree/build TRUE)
check_program(${WORK_DIR}/in-tree/build/example/embed_example)

set(tool ${prefix}/bin/tessaloom-cli)
run(ignored ${tool} "--type=signed char" --const --align --line-length=5 --pad-file=16 --eol=lf
    --name=every -o ${WORK_DIR}/every.c --header ${WORK_DIR}/every.h ${data})
run(ignored ${tool} --hex --eol=lf --name=hex -o ${WORK_DIR}/hex.c --header ${WORK_DIR}/hex.h ${data})
run(ignored ${tool} --string --const --line-length=7 --eol=lf --name=text -o ${WORK_DIR}/text.c
    --header ${WORK_DIR}/text.h ${data})
foreach(generated generated/every.c generated/every.h tessaloom/hex.c tessaloom/hex.h
                  tessaloom/text.c tessaloom/text.h)
  cmake_path(GET generated FILENAME name)
  file(READ ${WORK_DIR}/in-tree/build/${generated} got)
  file(READ ${WORK_DIR}/${name} want)
  if(NOT got STREQUAL want)
    message(FATAL_ERROR "${generated} differs from what tessaloom-cli writes for the same options")
  endif()
endforeach()
