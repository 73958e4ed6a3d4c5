# Run by `cmake --install`: the command <prefix>/bin/zarvok, a relative link into the program
# folder (so that the prefix may move), and the desktop entry, whose Exec names that command by its
# absolute path: a menu starts programs with the session's PATH, which often lacks <prefix>/bin
# (~/.local/bin is on it only where the login found the folder there).
# Given: ZARVOK_PROGRAM_FOLDER (relative to the prefix), ZARVOK_DESKTOP_ID, ZARVOK_DESKTOP_TEMPLATE.
set(prefix "${CMAKE_INSTALL_PREFIX}")
set(staged "$ENV{DESTDIR}${prefix}")

file(MAKE_DIRECTORY "${staged}/bin")
file(REMOVE "${staged}/bin/zarvok")
file(CREATE_LINK "../${ZARVOK_PROGRAM_FOLDER}/zarvok" "${staged}/bin/zarvok" SYMBOLIC)
message(STATUS "Installing: ${staged}/bin/zarvok -> ../${ZARVOK_PROGRAM_FOLDER}/zarvok")

set(command "${prefix}/bin/zarvok")
# Exec is a command line: a path holding a character it reserves is quoted, and inside the quotes
# '"', '`', '$' and '\' are escaped. Both keys are strings of the entry, whose own escape doubles
# each backslash again; '%' starts a field code in Exec and is doubled there.
set(exec "${command}")
string(REGEX MATCH "[] \t\n\"'\\\\><~|&;$*?#()`[]" reserved "${exec}")
if(NOT reserved STREQUAL "")
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "\"" "\\\"" exec "${exec}")
  string(REPLACE "`" "\\`" exec "${exec}")
  string(REPLACE "$" "\\$" exec "${exec}")
  set(exec "\"${exec}\"")
endif()
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REPLACE "%" "%%" ZARVOK_DESKTOP_EXEC "${exec}")
string(REPLACE "\\" "\\\\" ZARVOK_DESKTOP_TRY_EXEC "${command}")

set(entry "${staged}/share/applications/${ZARVOK_DESKTOP_ID}.desktop")
configure_file("${ZARVOK_DESKTOP_TEMPLATE}" "${entry}" @ONLY)
message(STATUS "Installing: ${entry}")
# Both go into install_manifest.txt with the rest, so that what was installed can be listed whole,
# and in the form CMake lists its own: by the prefix, without DESTDIR, where a package's files will
# lie once the stage is packed.
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${prefix}/bin/zarvok" "${prefix}/share/applications/${ZARVOK_DESKTOP_ID}.desktop")
