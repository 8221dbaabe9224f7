# Cross-compiles for another of Debian's architectures with Debian's own cross compilers (the
# package g++-aarch64-linux-gnu for arm64, and so on), the architecture given by its Debian name:
#   -DCMAKE_TOOLCHAIN_FILE=cmake/debian-cross.cmake -DPIXPAGE_CROSS_ARCH=arm64
# dpkg-architecture knows the GNU type of each. The programs run under qemu-user-static with the
# cross compiler's libraries. Where the architecture's own C library is installed as well
# (libc6-dev:ARCH, of the current point release), the links take it rather than the cross
# compiler's copy, which is the one the cross toolchain was built with.
# The checks that build a whole project of their own (check_ipo_supported) read this file again
# without the cache: they find the architecture in the environment of the configure.
if(PIXPAGE_CROSS_ARCH)
  set(ENV{PIXPAGE_CROSS_ARCH} ${PIXPAGE_CROSS_ARCH})
else()
  set(PIXPAGE_CROSS_ARCH $ENV{PIXPAGE_CROSS_ARCH})
endif()
if(NOT PIXPAGE_CROSS_ARCH)
  message(FATAL_ERROR "cmake/debian-cross.cmake needs -DPIXPAGE_CROSS_ARCH=ARCH (arm64, armhf, ...)")
endif()
foreach(variable GNU_TYPE GNU_CPU)
  execute_process(COMMAND dpkg-architecture -a${PIXPAGE_CROSS_ARCH} -qDEB_HOST_${variable}
                  OUTPUT_VARIABLE ${variable} OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT ${variable})
    message(FATAL_ERROR "dpkg-architecture knows no architecture ${PIXPAGE_CROSS_ARCH}")
  endif()
endforeach()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${GNU_CPU})
set(CMAKE_C_COMPILER ${GNU_TYPE}-gcc)
set(CMAKE_CXX_COMPILER ${GNU_TYPE}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${GNU_TYPE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
if(EXISTS /usr/lib/${GNU_TYPE}/libc.a)
  # Its start files (-B) and its libraries (-L) come before the cross compiler's own.
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-B/usr/lib/${GNU_TYPE}/ -L/usr/lib/${GNU_TYPE}")
endif()
# qemu names the 32-bit x86 processor i386 whatever its level.
string(REGEX REPLACE "^i[3-6]86$" "i386" qemu_cpu ${GNU_CPU})
# In the cache, where the tests that run the build's programs from outside read it.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${qemu_cpu}-static -L /usr/${GNU_TYPE}
    CACHE STRING "How the build's programs run here")
