# 32-bit ARM Linux with hardware floating point (Debian's armhf), cross-
# built with Debian's g++-arm-linux-gnueabihf and run under qemu-arm (see
# linux-gnu-cross.cmake).
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(TESSALOOM_CROSS_TRIPLET arm-linux-gnueabihf)
set(TESSALOOM_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
