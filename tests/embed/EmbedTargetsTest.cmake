# Run by ctest (see CMakeLists.txt here) with BUILD_DIR, WORK_DIR, LIBDIR,
# GENERATOR, MAKE_PROGRAM, HOST_PROCESSOR, PROBE and PROBE_DIR set.
#
# tessaloom_embed()'s default form with the compilers of other targets and
# the flags that change what their objects must state: the probe's object
# gives the target, so the embedded object links, keeps the program's
# hardening and runs (natively or under qemu-user), or, for iOS, states the
# system the compiler's own objects state. Each program is freestanding:
# _start checks the array and leaves through the system call, so no C
# library object (none of Debian's states these features) takes part.
cmake_minimum_required(VERSION 3.25)

set(prefix ${WORK_DIR}/prefix)

include(${CMAKE_CURRENT_LIST_DIR}/Run.cmake)

function(expect_in text output what)
  string(FIND "${output}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${what}: no '${text}' in\n${output}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
run(ignored ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --component cli)
file(WRITE ${WORK_DIR}/data.bin "data")
file(WRITE ${WORK_DIR}/start.c [[
#include "blob.h"

void _start(void);
void _start(void)
{
    long code = !(sizeof blob == 4 && blob[0] == 'd' && blob[3] == 'a');
#if defined(__x86_64__)
    __asm__ volatile("syscall" : : "a"(60), "D"(code));
#elif defined(__aarch64__)
    register long x0 __asm__("x0") = code;
    register long x8 __asm__("x8") = 93;
    __asm__ volatile("svc 0" : : "r"(x0), "r"(x8));
#elif defined(__riscv)
    register long a0 __asm__("a0") = code;
    register long a7 __asm__("a7") = 93;
    __asm__ volatile("ecall" : : "r"(a0), "r"(a7));
#elif defined(__powerpc64__)
    register long r3 __asm__("r3") = code;
    register long r0 __asm__("r0") = 1;
    __asm__ volatile("sc" : : "r"(r3), "r"(r0));
#elif defined(__mips__)
    register long a0 __asm__("$4") = code;
#if defined(__mips64)
    register long v0 __asm__("$2") = 5058;
#else
    register long v0 __asm__("$2") = 4001;
#endif
    __asm__ volatile("syscall" : : "r"(a0), "r"(v0));
#elif defined(__s390x__)
    register long r2 __asm__("r2") = code;
    __asm__ volatile("svc 1" : : "r"(r2));
#endif
    for (;;) {
    }
}
]])
file(WRITE ${WORK_DIR}/lib.c "#include \"blob.h\"\nconst unsigned char* first(void) { return blob; }\n")

# Builds a project in WORK_DIR/<name> whose <kind> (executable, library)
# embeds data.bin by default, with the toolchain lines given; sets `object`
# to the embedded object and `build` to the build folder.
function(build_case name kind toolchain)
  set(dir ${WORK_DIR}/${name})
  file(WRITE ${dir}/toolchain.cmake "${toolchain}")
  if(kind STREQUAL "executable")
    set(add "add_executable(program ${WORK_DIR}/start.c)")
  else()
    set(add "add_library(program STATIC ${WORK_DIR}/lib.c)")
  endif()
  file(WRITE ${dir}/CMakeLists.txt "
cmake_minimum_required(VERSION 3.25)
project(${name} LANGUAGES C)
find_package(Tessaloom 1 REQUIRED)
${add}
tessaloom_embed(program ${WORK_DIR}/data.bin NAME blob CONST)
")
  run(ignored ${CMAKE_COMMAND} -S ${dir} -B ${dir}/build -G ${GENERATOR} -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}
      -DCMAKE_TOOLCHAIN_FILE=${dir}/toolchain.cmake -DTessaloom_DIR=${prefix}/${LIBDIR}/cmake/Tessaloom)
  run(ignored ${CMAKE_COMMAND} --build ${dir}/build)
  file(GLOB object ${dir}/build/tessaloom/blob.o ${dir}/build/tessaloom/blob.obj)
  if(NOT object)
    message(FATAL_ERROR "${name}: the default form is no object file")
  endif()
  set(object ${object} PARENT_SCOPE)
  set(build ${dir}/build PARENT_SCOPE)
endfunction()

# The ELF targets: the compiler, the flags, the link flags, the features the
# program keeps (readelf -n), the emulator, what the embedded object's
# header must state (readelf -h), and the machine (uname -m) that runs the
# program natively, without the emulator. RISC-V is linked by ld.lld, which compares
# the float ABI of every object, code or not. MIPS code is built without
# abicalls, which a program that sets up no GOT pointer needs, and GNU ld
# warns of an object that states abicalls among objects without; s390x is
# big-endian.
set(freestanding "-O2 -ffreestanding -fno-stack-protector")
set(nolibc "-nostdlib -static -Wl,--fatal-warnings")
set(mips "-mno-abicalls -fno-pic|${nolibc} -Wl,-e,_start") # the flags and the link flags
set(elf_cases
  "x86-64|x86_64-linux-gnu-gcc|-fcf-protection=full|-nostdlib -static -Wl,-z,cet-report=error|x86 feature: IBT, SHSTK|qemu-x86_64||x86_64"
  "aarch64|aarch64-linux-gnu-gcc|-mbranch-protection=standard|${nolibc} -Wl,-z,force-bti|AArch64 feature: BTI, PAC|qemu-aarch64||aarch64"
  "riscv64-lp64|riscv64-linux-gnu-gcc|-march=rv64imac -mabi=lp64|-static||qemu-riscv64|soft-float ABI|riscv64"
  "ppc64el|powerpc64le-linux-gnu-gcc||${nolibc}||qemu-ppc64le|0x2, abiv2|ppc64le"
  "mipsel|mipsel-linux-gnu-gcc|${mips}||qemu-mipsel|0x70001000, o32, mips32r2|mips"
  "mips64el|mips64el-linux-gnuabi64-gcc|${mips}||qemu-mips64el|0x80000000, mips64r2|mips64"
  "s390x|s390x-linux-gnu-gcc||${nolibc}||qemu-s390x|big endian|s390x")
foreach(case IN LISTS elf_cases)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 name)
  list(GET case 1 compiler)
  list(GET case 2 flags)
  list(GET case 3 link_flags)
  list(GET case 4 features)
  list(GET case 5 emulator)
  list(GET case 6 header_states)
  list(GET case 7 machine)
  if(machine STREQUAL HOST_PROCESSOR)
    set(emulator "")
  endif()
  set(tools_found TRUE)
  set(linker_tool "")
  if(name STREQUAL "riscv64-lp64")
    set(linker_tool ld.lld-14)
  endif()
  foreach(tool ${compiler} ${emulator} ${linker_tool})
    find_program(found ${tool} NO_CACHE)
    if(NOT found)
      message(STATUS "${name}: skipped, needs ${tool} (script/bootstrap installs it)")
      set(tools_found FALSE)
    endif()
  endforeach()
  if(NOT tools_found)
    continue()
  endif()
  if(emulator)
    probe_failure(${emulator} cannot)
    if(cannot)
      message(STATUS "${name}: skipped, ${cannot}")
      continue()
    endif()
  endif()
  set(linker "")
  if(name STREQUAL "riscv64-lp64")
    set(linker "set(CMAKE_C_LINK_EXECUTABLE \"ld.lld-14 <LINK_FLAGS> <OBJECTS> -o <TARGET>\")")
  endif()
  build_case(${name} executable "
set(CMAKE_SYSTEM_NAME Linux)
${linker}
set(CMAKE_C_COMPILER ${compiler})
set(CMAKE_C_FLAGS_INIT \"${flags} ${freestanding}\")
set(CMAKE_EXE_LINKER_FLAGS_INIT \"${link_flags}\")
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY) # no C library to link a test program with
")
  if(emulator)
    run(output ${emulator} ${build}/program)
  else()
    run(output ${build}/program)
  endif()
  run(notes readelf -n ${build}/program)
  if(features)
    expect_in("Properties: ${features}" "${notes}" "${name}: the program lost its features")
  elseif(notes MATCHES "Properties:")
    message(FATAL_ERROR "${name}: the program states features its code has not:\n${notes}")
  endif()
  if(header_states)
    # What the linkers compare: RISC-V's float ABI, MIPS' abicalls and ISA.
    run(header readelf -h ${object})
    expect_in("${header_states}" "${header}" "${name}: the object's header")
  endif()
endforeach()

# iOS: nothing here links for it, so the object's stated system is read
# back beside the one clang states in the library's own object.
find_program(clang clang-14 NO_CACHE)
find_program(readobj llvm-readobj-14 NO_CACHE)
find_program(ar llvm-ar-14 NO_CACHE)
if(clang AND readobj AND ar)
  build_case(ios library "
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_C_COMPILER ${clang})
set(CMAKE_C_COMPILER_TARGET arm64-apple-ios14)
set(CMAKE_AR ${ar})
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
")
  file(GLOB_RECURSE own ${build}/CMakeFiles/program.dir/*lib.c.obj ${build}/CMakeFiles/program.dir/*lib.c.o)
  foreach(file ${object} ${own})
    run(listing ${readobj} --file-headers --macho-version-min ${file})
    string(REGEX MATCH "MinVersion {[^}]*}" stated "${listing}")
    string(REGEX MATCH "CpuType: [^\n]*" cpu "${listing}")
    list(APPEND states "${cpu} ${stated}")
  endforeach()
  list(GET states 0 ours)
  list(GET states 1 clangs)
  expect_in("Platform: ios" "${ours}" "ios: the embedded object's system")
  expect_in("Version: 14.0" "${ours}" "ios: the embedded object's system")
  if(NOT ours STREQUAL clangs)
    message(FATAL_ERROR "ios: the embedded object states\n${ours}\nclang's own\n${clangs}")
  endif()
else()
  message(STATUS "ios: skipped, needs clang-14, llvm-readobj-14 and llvm-ar-14 (script/bootstrap installs them)")
endif()
