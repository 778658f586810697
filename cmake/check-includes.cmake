# The guard over the layers' includes, run by the test include_layers:
#   cmake -DSOURCE=<top folder> -DLAYERS=<folder>=<folder>,<folder>...|...
#         -DALSO=<file>=<folder>,...|... -P check-includes.cmake
# LAYERS gives, per folder of src/ (main.cc counts as one), the folders its
# code may include from: itself and the folders of what it links
# (orvane_check_includes in cmake/layers.cmake makes it from the targets).
# ALSO names test files allowed more (orvane_also_includes).
#
# Every C and C++ file under src/, tests/, tools/ and bench/ is read:
# - no include may have ".." in it;
# - a file of src/<folder>/ (and of tests/<folder>/, which may also include
#   support/) includes from the folders LAYERS allows it, and only with the
#   folder named ("http/stream.h"): an include of a header of its own folder
#   without it would resolve beside the file, not from src/;
# - tests/support/ may include any layer, as its fakes serve all of them;
# - SDL (<SDL*.h>, <SDL/...>) only in slideshow/, viewer/ and platform/'s
#   desktop files (desktop.h, desktop_x11.cc); X11 (<X11/...>)
#   there and in platform/'s X11 files (x11 in the name: clipboard_x11.cc,
#   x11_window.h).
# Each offence is printed as FILE:LINE: the include and why; any fails the test.
cmake_minimum_required(VERSION 3.20)

set(allowed_of)
set(layers)
string(REPLACE "|" ";" entries "${LAYERS}")
foreach(entry IN LISTS entries)
  string(REGEX MATCH "^([^=]+)=(.*)$" _ "${entry}")
  list(APPEND layers ${CMAKE_MATCH_1})
  string(REPLACE "," ";" folders "${CMAKE_MATCH_2}")
  set(allowed_${CMAKE_MATCH_1} ${folders})
endforeach()
string(REPLACE "|" ";" entries "${ALSO}")
foreach(entry IN LISTS entries)
  string(REGEX MATCH "^([^=]+)=(.*)$" _ "${entry}")
  string(REPLACE "," ";" also_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
endforeach()
set(project_folders ${layers} support)
list(REMOVE_ITEM project_folders main.cc)

file(GLOB_RECURSE files RELATIVE ${SOURCE} LIST_DIRECTORIES false
     ${SOURCE}/src/* ${SOURCE}/tests/* ${SOURCE}/tools/* ${SOURCE}/bench/*)
list(FILTER files INCLUDE REGEX "\\.(h|cc|c|h\\.in)$")
list(SORT files)

set(offences 0)
function(offend file line why)
  # The line's number: the newlines before its first occurrence, plus one.
  file(READ ${SOURCE}/${file} text)
  string(FIND "${text}" "${line}" at)
  string(SUBSTRING "${text}" 0 ${at} before)
  string(REGEX MATCHALL "\n" newlines "${before}")
  list(LENGTH newlines n)
  math(EXPR n "${n} + 1")
  message("${file}:${n}: ${line}: ${why}")
  math(EXPR count "${offences} + 1")
  set(offences ${count} PARENT_SCOPE)
endfunction()

foreach(file IN LISTS files)
  # The layer the file belongs to, if any, and what it may include.
  set(layer "")
  set(allowed "")
  if(file MATCHES "^src/([^/]+)")
    set(layer ${CMAKE_MATCH_1})
    set(allowed ${allowed_${layer}})
  elseif(file MATCHES "^tests/([^/]+)/" AND CMAKE_MATCH_1 IN_LIST layers)
    set(layer ${CMAKE_MATCH_1})
    set(allowed ${allowed_${layer}} support ${also_${file}})
  elseif(file MATCHES "^tests/support/")
    set(layer support)
    set(allowed ${project_folders})
  endif()
  if(layer AND NOT layer STREQUAL "support" AND NOT DEFINED allowed_${layer})
    offend(${file} "" "a folder of no library the build knows (cmake/layers.cmake: orvane_layer)")
    continue()
  endif()

  file(STRINGS ${SOURCE}/${file} includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS includes)
    if(NOT line MATCHES "#[ \t]*include[ \t]*([<\"])([^>\"]*)[>\"]")
      continue()  # an include through a macro
    endif()
    set(quote ${CMAKE_MATCH_1})
    set(name ${CMAKE_MATCH_2})
    string(REGEX MATCH "^[^/]+" first "${name}")
    if(name MATCHES "\\.\\.")
      string(REGEX REPLACE "^(\\.\\./)+" "" folder_named "${name}")
      offend(${file} "${line}" "climbs with \"..\", name the folder instead (\"${folder_named}\")")
    elseif(NOT layer)
      # tools/, bench/, tests/window/: outside the layers.
    elseif(name MATCHES "^SDL[^/]*\\.h$|^SDL/")
      if(NOT layer MATCHES "^(slideshow|viewer)$" AND NOT (layer STREQUAL "platform" AND file MATCHES "/desktop[^/]*$"))
        offend(${file} "${line}" "SDL only in slideshow/, viewer/ and platform/'s desktop files")
      endif()
    elseif(name MATCHES "^X11/")
      if(NOT layer MATCHES "^(slideshow|viewer)$" AND NOT (layer STREQUAL "platform" AND file MATCHES "[/_]x11[^/]*$"))
        offend(${file} "${line}" "X11 only in slideshow/, viewer/ and platform/'s X11 files (x11 in the name)")
      endif()
    elseif(first IN_LIST project_folders OR quote STREQUAL "\"")
      if(NOT name MATCHES "/")
        offend(${file} "${line}" "names no folder (\"${layer}/${name}\")")
      elseif(NOT first IN_LIST allowed)
        string(REPLACE ";" ", " seen "${allowed}")
        offend(${file} "${line}" "${layer} does not see ${first}/ (it sees ${seen})")
      endif()
    endif()
  endforeach()
endforeach()

list(LENGTH files checked)
if(offences GREATER 0)
  message(FATAL_ERROR "${offences} include(s) break the layering, in ${checked} files")
endif()
message("the includes of ${checked} files keep the layering")
