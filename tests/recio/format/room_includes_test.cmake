# Run by ctest: the check of a room's includes (cmake/room_includes.cmake) on
# a room of two files in WORK_DIR. It lets through the system's headers, the
# room's own and those of the rooms below it and the header it is given
# alone; it fails on a header of a room above, on another header of the room
# it takes one from, and on a folder whose name only begins like one below,
# naming each with its file, and touches no stamp.
set(room ${WORK_DIR}/room)
file(REMOVE_RECURSE ${WORK_DIR})
file(WRITE ${room}/field.h "#pragma once\n#include <cstdint>\n#include \"recio/format/editing/other.h\"\n"
                           "#include \"recio/format/templates/template.h\"\n#include \"recio/units/record_buffer.h\"\n")
file(WRITE ${room}/field.cpp "#include \"recio/format/editing/field.h\"\n"
                             "  #  include \"recio/format/templates/walk.h\"\n")
set(arguments ${WORK_DIR}/arguments.cmake)
file(WRITE ${arguments} "set(ROOM editing)\nset(FILES \"${room}/field.h;${room}/field.cpp\")\n"
                        "set(ALLOWED \"recio/format/editing/;recio/format/templates/;recio/units/record_buffer.h\")\n")

function(check expected)
  file(REMOVE ${WORK_DIR}/stamp)
  execute_process(COMMAND ${CMAKE_COMMAND} -D ARGUMENTS=${arguments} -D STAMP=${WORK_DIR}/stamp
                          -P ${SCRIPT}
                  RESULT_VARIABLE status ERROR_VARIABLE out)
  if(expected STREQUAL "passes")
    if(NOT status EQUAL 0 OR NOT EXISTS ${WORK_DIR}/stamp)
      message(FATAL_ERROR "a room of allowed includes was refused (${status}):\n${out}")
    endif()
    return()
  endif()
  if(status EQUAL 0 OR EXISTS ${WORK_DIR}/stamp)
    message(FATAL_ERROR "a room that reaches outside was let through:\n${out}")
  endif()
  # The message is wrapped; its words are what counts.
  string(REGEX REPLACE "[ \t\n]+" " " out "${out}")
  foreach(header IN LISTS ARGN)
    if(NOT out MATCHES "field.cpp: ${header}")
      message(FATAL_ERROR "the refusal does not name ${header}:\n${out}")
    endif()
  endforeach()
  foreach(header IN ITEMS editing/other.h templates/template.h templates/walk.h record_buffer.h)
    if(out MATCHES "${header}")
      message(FATAL_ERROR "the refusal names the allowed ${header}:\n${out}")
    endif()
  endforeach()
endfunction()

check(passes)
file(APPEND ${room}/field.cpp "#include \"recio/format/statements/write_roads.h\"\n"
                              "#include \"recio/units/unit_table.h\"\n#include \"recio/format/editing_more/any.h\"\n")
check(fails recio/format/statements/write_roads.h recio/units/unit_table.h recio/format/editing_more/any.h)
file(REMOVE_RECURSE ${WORK_DIR})
