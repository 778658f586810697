# Desktop data: the manual page and the AppStream file are made from templates
# in data/ so that they carry the project's version (project() in the top
# CMakeLists.txt) and the release date below. cmake/install.cmake installs them.
# With the validators found, ctest checks the desktop entry, the AppStream file,
# the manual page, and that debian/changelog and CHANGELOG.md name this version.
set(ORVANE_RELEASE_DATE 2026-12-31)  # of version ${PROJECT_VERSION}
set(ORVANE_APPSTREAM_ID io.github.orvane.orvane)

set(ORVANE_MAN_PAGE ${PROJECT_BINARY_DIR}/orvane.1)
set(ORVANE_METAINFO ${PROJECT_BINARY_DIR}/${ORVANE_APPSTREAM_ID}.metainfo.xml)
configure_file(${PROJECT_SOURCE_DIR}/data/orvane.1.in ${ORVANE_MAN_PAGE} @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/data/orvane.metainfo.xml.in ${ORVANE_METAINFO} @ONLY)

if(WIN32 OR NOT BUILD_TESTING)
  return()
endif()

find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
find_program(APPSTREAMCLI appstreamcli)
find_program(MANDOC mandoc)
find_package(Python3 COMPONENTS Interpreter QUIET)

# desktop-file-validate prints its complaints and still exits 0 for hints:
# any output fails the test.
if(DESKTOP_FILE_VALIDATE)
  add_test(NAME desktop_file_validate
           COMMAND ${DESKTOP_FILE_VALIDATE} ${PROJECT_SOURCE_DIR}/data/orvane.desktop)
  set_tests_properties(desktop_file_validate PROPERTIES FAIL_REGULAR_EXPRESSION ".")
endif()
if(Python3_Interpreter_FOUND)
  # The Exec line run as a desktop runs it, with a stand-in orvane: the save folder.
  add_test(NAME desktop_entry_exec
           COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/data/check-desktop-exec
                   ${PROJECT_SOURCE_DIR}/data/orvane.desktop)
endif()
if(APPSTREAMCLI)
  # --strict: errors, warnings and infos fail; pedantic notes are allowed. The
  # developer is named as AppStream 1.0 has it (<developer>, Debian 13's
  # appstreamcli calls <developer_name> deprecated); 0.16 (Debian 12) does not
  # know the tag yet, so there an unknown tag is a pedantic note only.
  execute_process(COMMAND ${APPSTREAMCLI} --version OUTPUT_VARIABLE appstream_version ERROR_QUIET)
  string(REGEX MATCH "[0-9]+\\.[0-9.]+" appstream_version "${appstream_version}")
  set(appstream_old)
  if(appstream_version VERSION_LESS 1.0)
    set(appstream_old --override=unknown-tag=pedantic)
  endif()
  add_test(NAME appstream_validate
           COMMAND ${APPSTREAMCLI} validate --no-net --strict ${appstream_old} ${ORVANE_METAINFO})
endif()
if(MANDOC)
  # mandoc -Tlint exits 0 on style notes too: any output fails the test.
  add_test(NAME man_page_lint COMMAND ${MANDOC} -Tlint ${ORVANE_MAN_PAGE})
  set_tests_properties(man_page_lint PROPERTIES FAIL_REGULAR_EXPRESSION ".")
endif()
add_test(NAME version_consistent
         COMMAND ${CMAKE_COMMAND} -DVERSION=${PROJECT_VERSION} -DSOURCE=${PROJECT_SOURCE_DIR}
                 -P ${PROJECT_SOURCE_DIR}/cmake/check-version.cmake)
