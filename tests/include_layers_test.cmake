# The include guard (cmake/check-includes.cmake) over a small tree of its own,
# written into WORK: each kind of offence is named with its file, line and
# reason, and the includes that keep the layering pass.
#   cmake -DSOURCE=<top folder> -DWORK=<scratch folder> -P include_layers_test.cmake
cmake_minimum_required(VERSION 3.20)

# file | its text | what the guard says of it (empty: nothing)
set(cases
  "src/http/up.cc|#include \"http/stream.h\"\n#include \"../slideshow/image.h\"\n|src/http/up.cc:2: #include \"../slideshow/image.h\": climbs with \"..\", name the folder instead (\"slideshow/image.h\")"
  "src/http/sdl.cc|#include <SDL/SDL.h>\n|src/http/sdl.cc:1: #include <SDL/SDL.h>: SDL only in slideshow/, viewer/ and platform/'s desktop files"
  "src/http/sdl2.cc|\n#include <SDL_image.h>\n|src/http/sdl2.cc:2: #include <SDL_image.h>: SDL only in slideshow/, viewer/ and platform/'s desktop files"
  "src/base/down.cc|#include \"platform/socket.h\"\n|src/base/down.cc:1: #include \"platform/socket.h\": base does not see platform/ (it sees base)"
  "src/http/net.cc|#include \"platform/socket.h\"\n|"
  "src/platform/above.cc|#include <slideshow/scrape.h>\n|src/platform/above.cc:1: #include <slideshow/scrape.h>: platform does not see slideshow/ (it sees platform, base)"
  "src/platform/save.cc|#include <X11/Xlib.h>\n|src/platform/save.cc:1: #include <X11/Xlib.h>: X11 only in slideshow/, viewer/ and platform/'s X11 files (x11 in the name)"
  "src/platform/x11_win.h|#include <X11/Xlib.h>\n|"
  "src/platform/desktop_x11.cc|#include <SDL_syswm.h>\n#include <X11/Xlib.h>\n|"
  "src/platform/save_win.cc|#include <SDL.h>\n|src/platform/save_win.cc:1: #include <SDL.h>: SDL only in slideshow/, viewer/ and platform/'s desktop files"
  "src/platform/clip_x11.cc|#include <X11/Xlib.h>\n#include \"platform/clip.h\"\n|"
  "src/http/bare.cc|#include \"stream.h\"\n|src/http/bare.cc:1: #include \"stream.h\": names no folder (\"http/stream.h\")"
  "src/viewer/ok.cc|#include <SDL.h>\n#include \"slideshow/serif.h\"\n#include \"platform/save.h\"\n|"
  "tests/http/t.cc|#include \"support/fake.h\"\n#include \"viewer/font.h\"\n|tests/http/t.cc:2: #include \"viewer/font.h\": http does not see viewer/ (it sees http, platform, base, support)"
  "tests/http/also.cc|#include \"viewer/font.h\"\n|"
  "bench/b.cc|#include \"local.h\"\n#include <SDL.h>\n#include \"../up.h\"\n|bench/b.cc:3: #include \"../up.h\": climbs with \"..\", name the folder instead (\"up.h\")"
  "src/main.cc|#include \"viewer/viewer.h\"\n|")
set(layers "base=base|platform=platform,base|http=http,platform,base|slideshow=slideshow,http,platform,base|viewer=viewer,slideshow,http,platform,base|main.cc=main.cc,viewer,slideshow,http,platform,base")

file(REMOVE_RECURSE ${WORK})
set(want)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 file)
  list(GET parts 1 text)
  list(LENGTH parts n)
  string(REPLACE "\\n" "\n" text "${text}")
  file(WRITE ${WORK}/${file} "${text}")
  if(n GREATER 2)
    list(GET parts 2 said)
    if(said)
      list(APPEND want "${said}")
    endif()
  endif()
endforeach()
list(SORT want)
list(LENGTH want offences)

execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE=${WORK} "-DLAYERS=${layers}"
                        "-DALSO=tests/http/also.cc=viewer" -P ${SOURCE}/cmake/check-includes.cmake
                RESULT_VARIABLE rc ERROR_VARIABLE out OUTPUT_VARIABLE out)
string(REGEX MATCHALL "[^\n]+:[0-9]+: [^\n]+" got "${out}")
list(SORT got)
file(REMOVE_RECURSE ${WORK})
if(rc EQUAL 0 OR NOT got STREQUAL want OR NOT out MATCHES "${offences} include\\(s\\) break the layering, in 17 files")
  string(REPLACE ";" "\n  " want "${want}")
  message(FATAL_ERROR "the guard said (exit ${rc}):\n${out}\nwant:\n  ${want}")
endif()
message("the guard named all ${offences} offences and passed the rest")
