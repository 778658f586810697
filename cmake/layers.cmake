# The layers and the guard over their includes. Includes name the folder
# ("http/stream.h"), and every library has src/ as its include root, so the
# compiler reads, and its messages name, the files in src/ themselves. That
# root would let any file reach any folder; what each may reach is checked
# instead, by the test include_layers (cmake/check-includes.cmake): a folder
# includes from itself and the folders of the libraries it links, no include
# climbs with "..", and SDL and X11 stay in the folders that draw and talk to
# the display. No links in the build tree, so this works as it is on a native
# Windows host too.
#
#   orvane_layer(<target> <folder>)
#     <target> is built from src/<folder> (or the file src/<folder>, for
#     main.cc) and sees src/ (PUBLIC: so do its users).
#   orvane_also_includes(<file> <folder>...)
#     lets one test file (relative to the top folder) include from <folder>s
#     beyond its layer's, for a test that compiles their sources in.
#   orvane_check_includes()
#     registers include_layers over the layers declared so far, each allowed
#     the folders of what it links, directly or not; a layer that links one
#     declared after it stops the configuration. Call it last.
function(orvane_layer target folder)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  set_property(TARGET ${target} PROPERTY ORVANE_FOLDER ${folder})
  set_property(GLOBAL APPEND PROPERTY ORVANE_LAYERS ${target})
endfunction()

# The folders of `target` and of every layer it links, into `var`.
function(orvane_layer_folders target var)
  get_property(folder TARGET ${target} PROPERTY ORVANE_FOLDER)
  set(folders ${folder})
  get_property(layers GLOBAL PROPERTY ORVANE_LAYERS)
  get_property(links TARGET ${target} PROPERTY LINK_LIBRARIES)
  list(FIND layers ${target} at)
  foreach(lib IN LISTS links)
    if(lib IN_LIST layers)
      # The arrows run one way: a layer links only those declared before it.
      list(FIND layers ${lib} lib_at)
      if(NOT lib_at LESS at)
        message(FATAL_ERROR "${target} links ${lib}, a layer above it (src/CMakeLists.txt: lowest first)")
      endif()
      orvane_layer_folders(${lib} below)
      list(APPEND folders ${below})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set(${var} ${folders} PARENT_SCOPE)
endfunction()

function(orvane_also_includes file)
  string(REPLACE ";" "," folders "${ARGN}")
  set_property(GLOBAL APPEND PROPERTY ORVANE_ALSO_INCLUDES "${file}=${folders}")
endfunction()

function(orvane_check_includes)
  get_property(layers GLOBAL PROPERTY ORVANE_LAYERS)
  set(table)
  foreach(target IN LISTS layers)
    get_property(folder TARGET ${target} PROPERTY ORVANE_FOLDER)
    orvane_layer_folders(${target} folders)
    string(REPLACE ";" "," folders "${folders}")
    list(APPEND table "${folder}=${folders}")
  endforeach()
  string(REPLACE ";" "|" table "${table}")
  get_property(also GLOBAL PROPERTY ORVANE_ALSO_INCLUDES)
  string(REPLACE ";" "|" also "${also}")
  add_test(NAME include_layers
           COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} "-DLAYERS=${table}" "-DALSO=${also}"
                   -P ${PROJECT_SOURCE_DIR}/cmake/check-includes.cmake)
endfunction()
