# The layering the compiler enforces. Includes name the folder
# ("http/stream.h"), but no library gets src/ on its include path: each gets a
# root of its own in the build tree that holds a single link, <folder> -> the
# folder's sources, and sees the roots of the libraries it links. A header of a
# layer above is then simply not found.
#
#   orvane_include_root(<target> <folder>)
#     gives <target> (PUBLIC) the root for the current source folder, named <folder>.
function(orvane_include_root target folder)
  set(root ${CMAKE_BINARY_DIR}/include/${folder})
  file(MAKE_DIRECTORY ${root})
  if(NOT IS_SYMLINK ${root}/${folder})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${root})
endfunction()
