# Run by the test version_consistent (cmake -P): the newest entries of
# debian/changelog and CHANGELOG.md under SOURCE must name VERSION, the version
# in the top CMakeLists.txt's project().
file(STRINGS "${SOURCE}/debian/changelog" first LIMIT_COUNT 1)
if(NOT first MATCHES "^orvane \\(([^)]+)\\) ")
  message(FATAL_ERROR "debian/changelog: no 'orvane (VERSION)' on the first line: ${first}")
endif()
set(debian "${CMAKE_MATCH_1}")
string(REGEX REPLACE "-[^-]*$" "" upstream "${debian}")  # without a Debian revision
if(NOT upstream STREQUAL VERSION)
  message(FATAL_ERROR "debian/changelog has ${debian}, CMakeLists.txt has ${VERSION}")
endif()

file(STRINGS "${SOURCE}/CHANGELOG.md" headings REGEX "^## ")
list(GET headings 0 newest)
if(NOT newest MATCHES "^## ([^ ]+)")
  message(FATAL_ERROR "CHANGELOG.md: no '## VERSION' heading")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "CHANGELOG.md's newest entry is ${CMAKE_MATCH_1}, CMakeLists.txt has ${VERSION}")
endif()
message(STATUS "version ${VERSION} in CMakeLists.txt, debian/changelog and CHANGELOG.md")
