# Run by ctest: cmake --install of the build into WORK_DIR/prefix, and the
# installed layout checked (the program, the public headers and nothing else
# of recio, the libraries, both package files); then built there as outside
# projects: the examples by find_package(recio), run against the example
# built in the tree (the same file and the same console bytes); the README's
# project as the README gives it (configured without a warning) and its
# program by pkg-config and by -I<prefix>/include, each writing the records
# the README says.

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${out}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
run("cmake --install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# The program, its manual page, the libraries and the package files.
file(GLOB config ${prefix}/lib*/cmake/recio/recioConfig.cmake ${prefix}/lib/*/cmake/recio/recioConfig.cmake)
file(GLOB pc ${prefix}/lib*/pkgconfig/recio.pc ${prefix}/lib/*/pkgconfig/recio.pc)
file(GLOB libraries ${prefix}/lib*/librecio.a ${prefix}/lib/*/librecio.a
     ${prefix}/lib*/librecio_platform.a ${prefix}/lib/*/librecio_platform.a)
foreach(installed IN ITEMS bin/bjt_vi share/man/man1/bjt_vi.1 bin/bjt_plot share/man/man1/bjt_plot.1)
  if(NOT EXISTS ${prefix}/${installed})
    message(FATAL_ERROR "not installed: ${installed}")
  endif()
endforeach()
list(LENGTH libraries libraryCount)
if(NOT config OR NOT pc OR NOT libraryCount EQUAL 2)
  message(FATAL_ERROR "package files or libraries missing: ${config} ${pc} ${libraries}")
endif()
get_filename_component(pcDir ${pc} DIRECTORY)

# The headers are the public face, each where its include names it.
file(GLOB_RECURSE headers RELATIVE ${prefix}/include ${prefix}/include/*)
list(SORT headers)
set(expected ${PUBLIC_HEADERS})
list(SORT expected)
if(NOT headers STREQUAL expected)
  message(FATAL_ERROR "installed headers:\n  ${headers}\nthe public face:\n  ${expected}")
endif()

execute_process(COMMAND ${prefix}/bin/bjt_vi --version OUTPUT_VARIABLE version RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT version STREQUAL "bjt_vi ${VERSION}\n")
  message(FATAL_ERROR "installed bjt_vi --version: ${status} '${version}'")
endif()

set(configure ${CMAKE_COMMAND} -G ${GENERATOR} -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DCMAKE_PREFIX_PATH=${prefix})

# The examples.
run("configuring the examples" ${configure} -S ${EXAMPLES_DIR} -B ${WORK_DIR}/build)
run("building the examples" ${CMAKE_COMMAND} --build ${WORK_DIR}/build)
foreach(side IN ITEMS outside tree)
  set(program ${WORK_DIR}/build/temperature_table)
  if(side STREQUAL "tree")
    set(program ${IN_TREE_EXAMPLE})
  endif()
  file(MAKE_DIRECTORY ${WORK_DIR}/run-${side})
  execute_process(COMMAND ${program} WORKING_DIRECTORY ${WORK_DIR}/run-${side} RESULT_VARIABLE status
                  OUTPUT_FILE ${WORK_DIR}/${side}.out ERROR_FILE ${WORK_DIR}/${side}.err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the ${side} example ended with ${status}")
  endif()
endforeach()
foreach(compared IN ITEMS run-%/temperatures.txt %.out %.err)
  string(REPLACE "%" "outside" outside ${compared})
  string(REPLACE "%" "tree" tree ${compared})
  run("comparing ${compared}" ${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/${outside} ${WORK_DIR}/${tree})
endforeach()

# The README's project: the first cmake and cpp blocks of its section on
# another project, and the records it says the program writes.
file(READ ${README} readme)
string(FIND "${readme}" "## Using recio from another project" at)
string(SUBSTRING "${readme}" ${at} -1 section)
foreach(language IN ITEMS cmake cpp)
  string(FIND "${section}" "```${language}\n" start)
  if(start LESS 0)
    message(FATAL_ERROR "no ${language} block in the README's section")
  endif()
  string(LENGTH "```${language}\n" fence)
  math(EXPR start "${start} + ${fence}")
  string(SUBSTRING "${section}" ${start} -1 rest)
  string(FIND "${rest}" "```" end)
  string(SUBSTRING "${rest}" 0 ${end} block_${language})
endforeach()
set(project ${WORK_DIR}/readme)
file(WRITE ${project}/CMakeLists.txt "${block_cmake}")
file(WRITE ${project}/volts.cpp "${block_cpp}")
# "  0.50 V", "  1.25 V", " 20.00 V", each ended by CR LF, as hexadecimal bytes.
set(volts "2020302e353020560d0a2020312e323520560d0a2032302e303020560d0a")
function(expect_volts how program)
  file(MAKE_DIRECTORY ${WORK_DIR}/volts-${how})
  execute_process(COMMAND ${program} WORKING_DIRECTORY ${WORK_DIR}/volts-${how} RESULT_VARIABLE status)
  file(READ ${WORK_DIR}/volts-${how}/volts.txt written HEX)
  if(NOT status EQUAL 0 OR NOT written STREQUAL volts)
    message(FATAL_ERROR "the README's program built by ${how} ended with ${status} and wrote '${written}'")
  endif()
endfunction()

run("configuring the README's project" ${configure} -S ${project} -B ${project}/build)
if(run_output MATCHES "Warning")
  message(FATAL_ERROR "the README's project configures with a warning:\n${run_output}")
endif()
run("building the README's project" ${CMAKE_COMMAND} --build ${project}/build)
expect_volts(cmake ${project}/build/volts)

# By pkg-config, and by the include directory alone.
run("pkg-config" ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${pcDir} ${PKG_CONFIG} --cflags --libs recio)
string(STRIP "${run_output}" flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
set(included "")
foreach(flag IN LISTS flags)
  if(flag MATCHES "^-I(.*)")
    get_filename_component(directory "${CMAKE_MATCH_1}" REALPATH)
    list(APPEND included ${directory})
  endif()
endforeach()
get_filename_component(includeDir ${prefix}/include REALPATH)
if(NOT included STREQUAL includeDir)
  message(FATAL_ERROR "pkg-config's include directory is not <prefix>/include: ${flags}")
endif()
run("compiling by pkg-config" ${CXX_COMPILER} -std=c++20 ${project}/volts.cpp ${flags} -o ${project}/volts-pc)
expect_volts(pkg-config ${project}/volts-pc)
# The README's pkg-config line as pasted into a shell, with the install under
# $HOME/.local as the README's install gives it.
string(REGEX MATCH "\n    ([^\n]*pkg-config --cflags --libs recio[^\n]*)\n" pasted "${section}")
if(NOT pasted)
  message(FATAL_ERROR "no pkg-config line in the README's section")
endif()
if(pcDir STREQUAL "${prefix}/lib/pkgconfig")
  file(MAKE_DIRECTORY ${WORK_DIR}/home)
  file(CREATE_LINK ${prefix} ${WORK_DIR}/home/.local SYMBOLIC)
  file(MAKE_DIRECTORY ${WORK_DIR}/pasted)
  file(COPY ${project}/volts.cpp DESTINATION ${WORK_DIR}/pasted)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env HOME=${WORK_DIR}/home bash -c "${CMAKE_MATCH_1}"
                  WORKING_DIRECTORY ${WORK_DIR}/pasted RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the README's pkg-config line failed (${status}):\n${CMAKE_MATCH_1}\n${out}")
  endif()
  expect_volts(pasted ${WORK_DIR}/pasted/volts)
else()
  message(STATUS "libraries under ${pcDir}, not the README's lib/: its pkg-config line not run")
endif()
run("compiling by -I<prefix>/include" ${CXX_COMPILER} -std=c++20 -fsyntax-only -I${prefix}/include
    ${project}/volts.cpp)

file(REMOVE_RECURSE ${WORK_DIR})
