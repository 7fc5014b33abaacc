# 32-bit x86 Linux (Debian's i386), cross-built with Debian's
# g++-i686-linux-gnu and run under qemu-i386 (see linux-gnu-cross.cmake).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TESSALOOM_CROSS_TRIPLET i686-linux-gnu)
set(TESSALOOM_CROSS_QEMU qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
