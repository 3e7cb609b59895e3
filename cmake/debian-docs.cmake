# The package's copyright and changelog files in Debian's forms, made at configure time
# from LICENSE and CHANGELOG, which stay the one place each is written.
# Sets tolvane_copyright and tolvane_changelog_debian to the files made.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG)

# Writes text to path, touching the file only when its content changes, so that
# what is made from it is not made again on every configure.
function(tolvane_write_if_changed path text)
  file(WRITE ${path}.new "${text}")
  configure_file(${path}.new ${path} COPYONLY)
  file(REMOVE ${path}.new)
endfunction()

# copyright, in the machine-readable format: the holder from LICENSE's copyright line,
# then the licence text below it, each line indented and an empty line written " .".
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE license_lines)
set(holder "")
set(license_text "")
foreach(line IN LISTS license_lines)
  if(holder STREQUAL "" AND line MATCHES "^Copyright \\(c\\) (.+)$")
    set(holder ${CMAKE_MATCH_1})
  elseif(NOT holder STREQUAL "" AND NOT line STREQUAL "")
    string(APPEND license_text "\n ${line}")
  elseif(NOT license_text STREQUAL "")
    string(APPEND license_text "\n .")
  endif()
endforeach()
if(holder STREQUAL "" OR license_text STREQUAL "")
  message(FATAL_ERROR "LICENSE has no line \"Copyright (c) YEAR HOLDER\" followed by the licence text")
endif()
set(tolvane_copyright ${PROJECT_BINARY_DIR}/debian/copyright)
tolvane_write_if_changed(${tolvane_copyright} "\
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PROJECT_NAME}
Upstream-Contact: ${TOLVANE_MAINTAINER}
Source: ${TOLVANE_HOMEPAGE}

Files: *
Copyright: ${holder}
License: Expat${license_text}
")

# changelog.Debian: each CHANGELOG entry, a line "VERSION (YYYY-MM-DD)" and its
# indented items, becomes a Debian entry of this packaging revision, signed by the
# Maintainer at midnight UTC of its date.
file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG changelog_lines)
set(changelog_debian "")
set(newest "")
set(trailer "")
foreach(line IN LISTS changelog_lines)
  if(line MATCHES "^([0-9][^ ]*) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
    set(version ${CMAKE_MATCH_1})
    execute_process(COMMAND date -u -R -d ${CMAKE_MATCH_2}
      OUTPUT_VARIABLE date OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    if(newest STREQUAL "")
      set(newest ${version})
    endif()
    string(APPEND changelog_debian "${trailer}"
      "${PROJECT_NAME} (${version}-${tolvane_debian_revision}) unstable; urgency=medium\n\n")
    set(trailer "\n -- ${TOLVANE_MAINTAINER}  ${date}\n\n")
  elseif(newest STREQUAL "" OR line STREQUAL "")
    # The file's opening words, and the empty lines between entries and items.
  elseif(line MATCHES "^  +[^ ]")
    string(APPEND changelog_debian "${line}\n")
  else()
    message(FATAL_ERROR "CHANGELOG: an entry's lines are indented by two or more spaces: \"${line}\"")
  endif()
endforeach()
if(newest STREQUAL "")
  message(FATAL_ERROR "CHANGELOG has no entry: give version ${PROJECT_VERSION} one, \
a line \"${PROJECT_VERSION} (YYYY-MM-DD)\" and its items")
elseif(newest VERSION_GREATER PROJECT_VERSION)
  message(FATAL_ERROR "CHANGELOG's newest entry is for ${newest}, but CMakeLists.txt sets the project \
version ${PROJECT_VERSION}: set VERSION ${newest} in its project() line to release it")
elseif(NOT newest STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "CMakeLists.txt sets the project version ${PROJECT_VERSION}, but CHANGELOG's newest \
entry is for ${newest}: give ${PROJECT_VERSION} its entry at the top, \"${PROJECT_VERSION} (YYYY-MM-DD)\"")
endif()
string(REGEX REPLACE "\n\n$" "\n" trailer "${trailer}")
set(tolvane_changelog_debian ${PROJECT_BINARY_DIR}/debian/changelog.Debian)
tolvane_write_if_changed(${tolvane_changelog_debian} "${changelog_debian}${trailer}")
