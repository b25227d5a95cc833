# Cross build of the POSIX program for 64-bit ARM Linux with Debian's
# g++-aarch64-linux-gnu, whose libraries are in /usr/aarch64-linux-gnu.
# The tests run the ARM programs through qemu-aarch64 (Debian's qemu-user),
# which takes the ARM C library from there too:
#   cmake -S . -B build-arm -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

set(LINDRA_SYSROOT /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH ${LINDRA_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config looks only at the target's libraries, never at the build
# machine's (Debian's arm64 packages put theirs in /usr/lib/aarch64-linux-gnu).
set(ENV{PKG_CONFIG_LIBDIR} ${LINDRA_SYSROOT}/lib/pkgconfig:/usr/lib/aarch64-linux-gnu/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

find_program(LINDRA_QEMU qemu-aarch64)
if(LINDRA_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${LINDRA_QEMU} -L ${LINDRA_SYSROOT})
endif()
