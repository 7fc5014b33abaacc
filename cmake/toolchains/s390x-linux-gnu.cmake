# IBM Z Linux, big-endian (Debian's s390x), cross-built with Debian's
# g++-s390x-linux-gnu and run under qemu-s390x (see linux-gnu-cross.cmake).
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(TESSALOOM_CROSS_TRIPLET s390x-linux-gnu)
set(TESSALOOM_CROSS_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
