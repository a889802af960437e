# Run by ctest: cmake --install of the build into WORK_DIR/prefix, the
# installed layout checked, the examples configured and built there as an
# outside project, and the example built so run against the one built in
# the tree: the same file and the same console bytes.

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${out}")
  endif()
endfunction()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
run("cmake --install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# The program, its manual page, the headers, the libraries and the package config.
file(GLOB config ${prefix}/lib*/cmake/recio/recioConfig.cmake ${prefix}/lib/*/cmake/recio/recioConfig.cmake)
file(GLOB libraries ${prefix}/lib*/librecio.a ${prefix}/lib/*/librecio.a
     ${prefix}/lib*/librecio_platform.a ${prefix}/lib/*/librecio_platform.a)
foreach(installed IN ITEMS bin/bjt_vi share/man/man1/bjt_vi.1 bin/bjt_plot share/man/man1/bjt_plot.1
                           include/recio/platform/platform.h
                           include/recio/recio/format/formatted_output.h include/recio/recio/units/unit_table.h
                           include/recio/recio/errors/termination.h)
  if(NOT EXISTS ${prefix}/${installed})
    message(FATAL_ERROR "not installed: ${installed}")
  endif()
endforeach()
list(LENGTH libraries libraryCount)
if(NOT config OR NOT libraryCount EQUAL 2)
  message(FATAL_ERROR "package config or libraries missing: ${config} ${libraries}")
endif()
file(GLOB_RECURSE strays RELATIVE ${prefix}/include ${prefix}/include/*)
list(FILTER strays EXCLUDE REGEX "\\.h$")
if(strays)
  message(FATAL_ERROR "not headers, yet installed with them: ${strays}")
endif()

execute_process(COMMAND ${prefix}/bin/bjt_vi --version OUTPUT_VARIABLE version RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT version STREQUAL "bjt_vi ${VERSION}\n")
  message(FATAL_ERROR "installed bjt_vi --version: ${status} '${version}'")
endif()

run("configuring the outside project" ${CMAKE_COMMAND} -S ${EXAMPLES_DIR} -B ${WORK_DIR}/build -G ${GENERATOR}
    -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM} -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
    -DCMAKE_PREFIX_PATH=${prefix})
run("building the outside project" ${CMAKE_COMMAND} --build ${WORK_DIR}/build)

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
file(REMOVE_RECURSE ${WORK_DIR})
