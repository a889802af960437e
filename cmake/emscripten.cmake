# cmake/emscripten.cmake: the programs built to WebAssembly with Emscripten, for the page (web/).
#
# The system's Emscripten toolchain does the work (em++, emar, the .js
# suffix, node as the emulator that runs a built program); this file finds it
# and adds what the project's build needs of it:
# - em++ -O2 and above runs a JavaScript optimizer that needs the node module
#   acorn, which Debian keeps in /usr/share/nodejs (package node-acorn):
#   every link is started with NODE_PATH naming that folder.
# - Its libc++ (13) lacks std::bit_cast and the floating-point
#   std::to_chars and std::from_chars: platform/browser_std.h makes them from
#   what it has, in front of every C++ source compiled here.
# - The browser platform is chosen by platform/CMakeLists.txt, as the POSIX
#   and Win32 ones are.
if(NOT BJT_EMSCRIPTEN_ROOT)
  find_program(BJT_EM_CONFIG em-config)
  if(BJT_EM_CONFIG)
    execute_process(COMMAND ${BJT_EM_CONFIG} EMSCRIPTEN_ROOT OUTPUT_VARIABLE root OUTPUT_STRIP_TRAILING_WHITESPACE
                    ERROR_QUIET RESULT_VARIABLE failed)
    if(NOT failed AND EXISTS "${root}/cmake/Modules/Platform/Emscripten.cmake")
      set(BJT_EMSCRIPTEN_ROOT "${root}")
    endif()
  endif()
  if(NOT BJT_EMSCRIPTEN_ROOT AND EXISTS /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
    set(BJT_EMSCRIPTEN_ROOT /usr/share/emscripten)
  endif()
endif()
if(NOT BJT_EMSCRIPTEN_ROOT)
  message(FATAL_ERROR "Emscripten was not found: install the packages emscripten, nodejs and node-acorn "
                      "(or give -DBJT_EMSCRIPTEN_ROOT=<the folder of em++.py>)")
endif()
set(BJT_EMSCRIPTEN_ROOT "${BJT_EMSCRIPTEN_ROOT}" CACHE PATH "Emscripten's own folder")
include("${BJT_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake")

set(BJT_NODE_MODULES /usr/share/nodejs CACHE PATH "Where node finds acorn, for the optimizer of em++")
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${BJT_NODE_MODULES})
string(APPEND CMAKE_CXX_FLAGS_INIT " -include ${CMAKE_CURRENT_LIST_DIR}/../platform/browser_std.h")
