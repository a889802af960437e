# Run by ctest: cmake --install of the build into WORK_DIR/prefix, and the
# installed layout checked (the program, the public headers and nothing else
# of recio, the libraries, both package files); then built there as outside
# projects: the examples by find_package(recio), run against the examples
# built in the tree (the same files and the same console bytes); the README's
# project as the README gives it (configured without a warning), its two
# programs writing the records the README says, and its first program by
# pkg-config and by -I<prefix>/include.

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

# The examples, each with the files it leaves.
run("configuring the examples" ${configure} -S ${EXAMPLES_DIR} -B ${WORK_DIR}/build)
run("building the examples" ${CMAKE_COMMAND} --build ${WORK_DIR}/build)
set(files_temperature_table temperatures.txt)
set(files_station_means stations.txt means.txt)
foreach(example IN ITEMS temperature_table station_means)
  foreach(side IN ITEMS outside tree)
    set(program ${WORK_DIR}/build/${example})
    if(side STREQUAL "tree")
      get_filename_component(inTree ${IN_TREE_EXAMPLE} DIRECTORY)
      set(program ${inTree}/${example})
    endif()
    set(place ${WORK_DIR}/${example}-${side})
    file(MAKE_DIRECTORY ${place})
    execute_process(COMMAND ${program} WORKING_DIRECTORY ${place} RESULT_VARIABLE status
                    OUTPUT_FILE ${place}.out ERROR_FILE ${place}.err)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "the ${side} ${example} ended with ${status}")
    endif()
    # Only the files it says, nothing hidden beside them.
    file(GLOB left RELATIVE ${place} ${place}/* ${place}/.*)
    list(SORT left)
    set(said ${files_${example}})
    list(SORT said)
    if(NOT left STREQUAL said)
      message(FATAL_ERROR "the ${side} ${example} left ${left}")
    endif()
  endforeach()
  foreach(compared IN ITEMS ${files_${example}} .out .err)
    set(within "")
    if(NOT compared MATCHES "^[.]")
      set(within "/")
    endif()
    run("comparing ${example}'s ${compared}" ${CMAKE_COMMAND} -E compare_files
        ${WORK_DIR}/${example}-outside${within}${compared} ${WORK_DIR}/${example}-tree${within}${compared})
  endforeach()
endforeach()
# station_means's table and console lines, as its header says them.
string(CONCAT said_means.txt "station       n    mean\r\n" "North ridge   3   13.25\r\n" "Valley        2    9.50\r\n"
       "South, lake   2   10.50  (1 missing)\r\n" "Plain         1    4.50\r\n")
string(CONCAT said_.out " Hill: Illegal character in numeric input\r\n"
       " Stations:           5  with a mean:           4\r\n" " The first again: North ridge\r\n")
foreach(file IN ITEMS means.txt .out)
  set(within "/")
  if(file MATCHES "^[.]")
    set(within "")
  endif()
  file(READ ${WORK_DIR}/station_means-outside${within}${file} written HEX)
  string(HEX "${said_${file}}" said)
  if(NOT written STREQUAL said)
    message(FATAL_ERROR "station_means's ${file}: '${written}', its header says '${said}'")
  endif()
endforeach()

# The README's project: the blocks of its section on another project, in
# order: the cmake block, volts.cpp, pairs.cpp, the pairs.txt it reads and the
# products.txt it writes; and the records it says volts writes.
file(READ ${README} readme)
string(FIND "${readme}" "## Using recio from another project" at)
string(SUBSTRING "${readme}" ${at} -1 section)
string(FIND "${section}" "\n## " next)
string(SUBSTRING "${section}" 0 ${next} section)
# Takes the next block of `language` from `rest` into `into`.
function(take_block language into)
  string(FIND "${rest}" "```${language}\n" start)
  if(start LESS 0)
    message(FATAL_ERROR "the README's section has no ${language} block for ${into}")
  endif()
  string(LENGTH "```${language}\n" fence)
  math(EXPR start "${start} + ${fence}")
  string(SUBSTRING "${rest}" ${start} -1 tail)
  string(FIND "${tail}" "```" end)
  string(SUBSTRING "${tail}" 0 ${end} block)
  string(SUBSTRING "${tail}" ${end} -1 tail)
  set(${into} "${block}" PARENT_SCOPE)
  set(rest "${tail}" PARENT_SCOPE)
endfunction()
set(rest "${section}")
take_block(cmake block_cmake)
take_block(cpp block_volts)
take_block(cpp block_pairs)
take_block(text pairs_input)
take_block(text pairs_output)
set(project ${WORK_DIR}/readme)
file(WRITE ${project}/CMakeLists.txt "${block_cmake}")
file(WRITE ${project}/volts.cpp "${block_volts}")
file(WRITE ${project}/pairs.cpp "${block_pairs}")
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

# pairs reads the README's pairs.txt (its lines ended by LF alone) and writes
# products.txt as the README shows it, each record ended by CR LF, and leaves
# nothing else; without pairs.txt it says why, ends with 1 and makes no file.
# Its standard output as hexadecimal bytes (an OUTPUT_VARIABLE drops CR).
function(run_pairs place)
  execute_process(COMMAND ${project}/build/pairs WORKING_DIRECTORY ${place} RESULT_VARIABLE status
                  OUTPUT_FILE ${place}.out ERROR_VARIABLE err)
  file(READ ${place}.out out HEX)
  file(GLOB left RELATIVE ${place} ${place}/* ${place}/.*)
  list(SORT left)
  set(status ${status} PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
  set(left "${left}" PARENT_SCOPE)
endfunction()
file(MAKE_DIRECTORY ${WORK_DIR}/pairs)
file(WRITE ${WORK_DIR}/pairs/pairs.txt "${pairs_input}")
run_pairs(${WORK_DIR}/pairs)
file(READ ${WORK_DIR}/pairs/products.txt products HEX)
string(REPLACE "\n" "\r\n" expected "${pairs_output}")
string(HEX "${expected}" expected)
if(NOT status EQUAL 0 OR NOT products STREQUAL expected OR NOT left STREQUAL "pairs.txt;products.txt"
   OR NOT out STREQUAL "" OR NOT err STREQUAL "")
  message(FATAL_ERROR "the README's pairs ended with ${status}, left ${left}, wrote '${products}' "
                      "where the README says '${expected}'; its output: ${out}${err}")
endif()
file(MAKE_DIRECTORY ${WORK_DIR}/no-pairs)
run_pairs(${WORK_DIR}/no-pairs)
string(HEX " pairs.txt: File not found\r\n" said)
if(NOT status EQUAL 1 OR NOT out STREQUAL said OR NOT left STREQUAL "")
  message(FATAL_ERROR "the README's pairs without pairs.txt ended with ${status}, left '${left}', said: ${out}${err}")
endif()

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
