# Cross-builds for 64-bit Windows with Debian's mingw-w64 (the packages
# g++-mingw-w64-x86-64-posix and binutils-mingw-w64-x86-64). The posix
# flavour of the compiler is the one with std::thread.
#
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake \
#         -DTESSALOOM_GUI=OFF
#
# Programs are linked statically, so they run without the compiler's
# runtime DLLs beside them. With wine installed, the tests run through it
# (ctest, gtest_discover_tests), started by script/wine, which keeps wine
# from failing now and then at its start.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TESSALOOM_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TESSALOOM_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TESSALOOM_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TESSALOOM_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TESSALOOM_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(TESSALOOM_WINE NAMES wine wine64)
  if(TESSALOOM_WINE)
    get_filename_component(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../../script/wine
                           ABSOLUTE)
  endif()
endif()
