# cmake --install: the program, its desktop entry, icons and manual page in the
# places desktops and man look for them.
#
# Run as a script (cmake -P, by the test install_layout), this file installs
# the build BUILD into the scratch prefix PREFIX and checks that each of FILES
# (relative to PREFIX, separated by "|") arrived.
if(CMAKE_SCRIPT_MODE_FILE)
  file(REMOVE_RECURSE "${PREFIX}")
  execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                  RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${rc}")
  endif()
  string(REPLACE "|" ";" files "${FILES}")
  foreach(f IN LISTS files)
    if(NOT EXISTS "${PREFIX}/${f}")
      message(FATAL_ERROR "not installed: ${f}")
    endif()
  endforeach()
  file(REMOVE_RECURSE "${PREFIX}")
  return()
endif()

include(GNUInstallDirs)
set(ORVANE_INSTALLED)
if(TARGET orvane)
  install(TARGETS orvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  list(APPEND ORVANE_INSTALLED ${CMAKE_INSTALL_BINDIR}/orvane${CMAKE_EXECUTABLE_SUFFIX})
endif()
if(NOT WIN32)
  install(FILES data/orvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES data/orvane.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  list(APPEND ORVANE_INSTALLED ${CMAKE_INSTALL_DATADIR}/applications/orvane.desktop
       ${CMAKE_INSTALL_MANDIR}/man1/orvane.1)
  # Icons: data/icons/orvane.svg, and the PNG sizes data/make-icon renders from it.
  set(icons ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
  install(FILES data/icons/orvane.svg DESTINATION ${icons}/scalable/apps)
  list(APPEND ORVANE_INSTALLED ${icons}/scalable/apps/orvane.svg)
  foreach(size 48 64 128 256)
    install(FILES data/icons/${size}/orvane.png DESTINATION ${icons}/${size}x${size}/apps)
    list(APPEND ORVANE_INSTALLED ${icons}/${size}x${size}/apps/orvane.png)
  endforeach()

  if(BUILD_TESTING)
  string(REPLACE ";" "|" files "${ORVANE_INSTALLED}")
  add_test(NAME install_layout
           COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} -DPREFIX=${CMAKE_BINARY_DIR}/install-test
                   "-DFILES=${files}" -P ${CMAKE_CURRENT_LIST_FILE})
  endif()
endif()
