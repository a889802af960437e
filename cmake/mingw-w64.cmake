# cmake/mingw-w64.cmake: the Windows program built on Linux with MinGW-w64.
#
# The -posix compilers give the C++ thread library (std::thread, std::mutex,
# std::atomic::wait) on top of winpthread; the program links it, libstdc++
# and libgcc statically, so the .exe needs only the system's own DLLs. Test
# programs run under Wine (CMAKE_CROSSCOMPILING_EMULATOR).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(BJT_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${BJT_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BJT_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${BJT_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${BJT_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(BJT_WINE NAMES wine wine64)
if(BJT_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${BJT_WINE})
endif()
