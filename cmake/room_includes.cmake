# cmake -D ARGUMENTS=<file> -D STAMP=<file> -P room_includes.cmake: the
# includes of one of recio's rooms held to the folders it may reach.
# ARGUMENTS sets ROOM, FILES (the room's headers and sources) and ALLOWED
# (the beginnings of the header names it may include). A project header
# outside them fails the build with the file and the header; the stamp is
# touched when there is none.
include(${ARGUMENTS})
set(refused "")
foreach(file IN LISTS FILES)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" header "${line}")
    set(reached FALSE)
    foreach(allowed IN LISTS ALLOWED)
      string(FIND "${header}" "${allowed}" at)
      if(at EQUAL 0)
        set(reached TRUE)
        break()
      endif()
    endforeach()
    if(NOT reached)
      string(APPEND refused "\n  ${file}: ${header}")
    endif()
  endforeach()
endforeach()
if(refused)
  message(FATAL_ERROR "recio's room ${ROOM} includes what lies outside it and the rooms below it:${refused}")
endif()
file(TOUCH ${STAMP})
