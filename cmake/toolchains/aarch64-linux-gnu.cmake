# 64-bit ARM Linux (Debian's arm64), cross-built with Debian's
# g++-aarch64-linux-gnu and run under qemu-aarch64 (see linux-gnu-
# cross.cmake).
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(TESSALOOM_CROSS_TRIPLET aarch64-linux-gnu)
set(TESSALOOM_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
