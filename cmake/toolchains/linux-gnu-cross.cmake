# What every cross build for another Debian architecture shares, included
# by the toolchain file of each (aarch64-linux-gnu.cmake, ...), which sets
# TESSALOOM_CROSS_TRIPLET, TESSALOOM_CROSS_QEMU and CMAKE_SYSTEM_PROCESSOR:
#
#   cmake -S . -B build-cross/aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake \
#         -DTESSALOOM_CROSS_DEPS=<prefix> -DTESSALOOM_GUI=OFF
#
# The compilers are Debian's cross compilers (g++-aarch64-linux-gnu, ...),
# whose C library and C++ run-time come in their own packages under
# /usr/<triplet> (libc6-dev-arm64-cross, ...). zlib, zstd and GoogleTest,
# which those packages do not hold, come from TESSALOOM_CROSS_DEPS, static,
# built for the target by script/cross-deps; nothing is taken from the
# build machine's own /usr/lib.
#
# The programs run under qemu-user, told where the target's C library is
# (-L): ctest and gtest_discover_tests put it in front of every test
# program, and the tests put it in front of tessaloom-cli
# (tests/support/CliProcess.cpp).
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${TESSALOOM_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${TESSALOOM_CROSS_TRIPLET}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${TESSALOOM_CROSS_TRIPLET})
if(TESSALOOM_CROSS_DEPS)
  list(APPEND CMAKE_FIND_ROOT_PATH ${TESSALOOM_CROSS_DEPS})
  list(APPEND CMAKE_PREFIX_PATH ${TESSALOOM_CROSS_DEPS})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The target's dynamic loader, found under -L, reads the build machine's
# /etc/ld.so.cache when the prefix has none, and takes from it any library
# of its own kind: for i386, the build machine's 32-bit C library in
# /lib32 (libc6-i386), of another version than the loader, and a program
# that starts a thread then loops for ever. A library path searched before
# the cache keeps every program to the prefix's libraries.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      ${TESSALOOM_CROSS_QEMU} -L /usr/${TESSALOOM_CROSS_TRIPLET} -E LD_LIBRARY_PATH=/lib)
endif()
