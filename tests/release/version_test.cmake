# Checks that every place that names the version names the CMake project's:
# the first heading of CHANGES.md (no "Unreleased" heading: what changes
# after a release goes under the next version's), the .TH line of each man
# page, the first entry of the Debian package's changelog and
# `lindra-batch --version`.  The release's file names and its packages
# take the version from the build (scripts/release.sh, scripts/deb.sh).
#   cmake -DVERSION=... -DSOURCE=... -DBATCH=... [-DLAUNCHER=...] -P version_test.cmake

set(errors "")
string(REPLACE "." "\\." version_re "${VERSION}")

file(STRINGS ${SOURCE}/CHANGES.md headings REGEX "^## ")
list(GET headings 0 newest)
if(NOT newest MATCHES "^## ${version_re}( |$)")
  string(APPEND errors "CHANGES.md's first heading is \"${newest}\", not \"## ${VERSION}\"\n")
endif()
foreach(heading IN LISTS headings)
  if(heading MATCHES "Unreleased")
    string(APPEND errors "CHANGES.md has the heading \"${heading}\": name the next version\n")
  endif()
endforeach()

foreach(page lindra.1 lindra-batch.1)
  file(STRINGS ${SOURCE}/doc/${page} th REGEX "^\\.TH ")
  if(NOT th MATCHES "^\\.TH [^ ]+ 1 \"[^\"]*\" \"lindra ${version_re}\"")
    string(APPEND errors "doc/${page}: \"${th}\" does not name \"lindra ${VERSION}\"\n")
  endif()
endforeach()

file(STRINGS ${SOURCE}/packaging/deb/changelog entry LIMIT_COUNT 1)
if(NOT entry MATCHES "^lindra \\(${version_re}(-[0-9]+)?\\) ")
  string(APPEND errors "packaging/deb/changelog: \"${entry}\" is not of lindra ${VERSION}\n")
endif()

execute_process(COMMAND ${LAUNCHER} ${BATCH} --version
  RESULT_VARIABLE result OUTPUT_VARIABLE said ERROR_VARIABLE err)
if(NOT result EQUAL 0 OR NOT said STREQUAL "lindra-batch ${VERSION}\n")
  string(APPEND errors "lindra-batch --version (${result}) said \"${said}${err}\"\n")
endif()

if(errors)
  message(FATAL_ERROR "the project's version is ${VERSION}, but:\n${errors}")
endif()
