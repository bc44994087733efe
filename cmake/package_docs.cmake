# The documents that go with the program, made at configure time in the build
# tree, so that the version in project() and the texts in the source tree are
# their only sources:
#   FERROWICK_MANUAL        the manual page with the version filled in
#   FERROWICK_MANUAL_GZ     the same, gzipped as distributions install it
#   FERROWICK_COPYRIGHT     LICENSE in Debian's machine-readable copyright format
#   FERROWICK_CHANGELOG_GZ  CHANGELOG.md as a Debian changelog, gzipped
# gzip -n: no name or time stamp inside, so the same sources give the same bytes.
set(docs_dir ${CMAKE_BINARY_DIR}/docs)
file(MAKE_DIRECTORY ${docs_dir})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/CHANGELOG.md ${CMAKE_SOURCE_DIR}/scripts/debian-changelog.sh)

function(ferrowick_gzip source)
  execute_process(COMMAND gzip -9 -n -c ${source} OUTPUT_FILE ${source}.gz RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${source} failed")
  endif()
endfunction()

set(FERROWICK_MANUAL ${docs_dir}/ferrowick.1)
configure_file(${CMAKE_SOURCE_DIR}/docs/ferrowick.1 ${FERROWICK_MANUAL} @ONLY)
ferrowick_gzip(${FERROWICK_MANUAL})
set(FERROWICK_MANUAL_GZ ${FERROWICK_MANUAL}.gz)

# The licence text is the part of LICENSE from its first sentence on; in the
# copyright file every line of it is indented and an empty line is " .".
file(READ ${CMAKE_SOURCE_DIR}/LICENSE license)
string(FIND "${license}" "Permission is hereby granted" start)
if(start LESS 0)
  message(FATAL_ERROR "LICENSE does not hold the MIT licence text")
endif()
string(SUBSTRING "${license}" ${start} -1 license_text)
string(STRIP "${license_text}" license_text)
string(REGEX REPLACE "\n\n" "\n.\n" license_text "${license_text}")
string(REGEX REPLACE "\n" "\n " license_text "${license_text}")
set(FERROWICK_COPYRIGHT ${docs_dir}/copyright)
file(WRITE ${FERROWICK_COPYRIGHT}
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ferrowick
Upstream-Contact: ${FERROWICK_MAINTAINER}
Comment: The same licence is in the file LICENSE of the source tree.

Files: *
Copyright: 2026 the Ferrowick developers
License: Expat

License: Expat
 ${license_text}
")

set(FERROWICK_CHANGELOG ${docs_dir}/changelog)
execute_process(
  COMMAND sh ${CMAKE_SOURCE_DIR}/scripts/debian-changelog.sh ${CMAKE_SOURCE_DIR}/CHANGELOG.md ferrowick
          ${FERROWICK_MAINTAINER}
  OUTPUT_FILE ${FERROWICK_CHANGELOG} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "CHANGELOG.md could not be turned into a Debian changelog")
endif()
ferrowick_gzip(${FERROWICK_CHANGELOG})
set(FERROWICK_CHANGELOG_GZ ${FERROWICK_CHANGELOG}.gz)
