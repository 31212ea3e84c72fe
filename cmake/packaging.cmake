# What `cmake --install` puts where, and the packages CPack makes of it:
# `cpack` in the build folder makes a Debian package on Linux and a .zip on
# Windows (the MinGW cross build included).

if(WIN32)
  # The archive unpacks into one folder holding the two programs, the README,
  # the user guide, the Windows notes, the journal's format and the runner's manual as plain text (groff on the
  # building host; Windows has no man): nothing to put on a path, no folder
  # tree to look through.
  install(TARGETS codeconvert codeconvert-cli RUNTIME DESTINATION .)
  # The documents with their links pointed at the files beside them
  # (cmake/archive_docs.cmake).
  set(archive_docs README.md docs/user-guide.md docs/windows.md docs/journal-format.md)
  # Comma-separated: a ";" would end the command in the shell.
  set(archive_held README.md,user-guide.md,windows.md,journal-format.md,codeconvert-cli.txt)
  set(archive_doc_files)
  foreach(doc IN LISTS archive_docs)
    get_filename_component(name ${doc} NAME)
    set(out ${CMAKE_BINARY_DIR}/archive-docs/${name})
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/${doc} -DOUT=${out} "-DHELD=${archive_held}"
              -P ${PROJECT_SOURCE_DIR}/cmake/archive_docs.cmake
      DEPENDS ${PROJECT_SOURCE_DIR}/${doc} ${PROJECT_SOURCE_DIR}/cmake/archive_docs.cmake
      COMMENT "${name} for the archive"
      VERBATIM)
    list(APPEND archive_doc_files ${out})
  endforeach()
  add_custom_target(archive-docs ALL DEPENDS ${archive_doc_files})
  install(FILES ${archive_doc_files} DESTINATION .)
  find_program(GROFF groff)
  if(GROFF)
    set(manual_text ${CMAKE_BINARY_DIR}/codeconvert-cli.txt)
    add_custom_command(OUTPUT ${manual_text}
      COMMAND ${GROFF} -man -Tutf8 -P-cbou ${PROJECT_SOURCE_DIR}/docs/codeconvert-cli.1 > ${manual_text}
      DEPENDS ${PROJECT_SOURCE_DIR}/docs/codeconvert-cli.1
      COMMENT "The runner's manual as text")
    add_custom_target(codeconvert-cli-manual ALL DEPENDS ${manual_text})
    install(FILES ${manual_text} DESTINATION .)
  else()
    message(WARNING "groff not found: the Windows archive goes without the runner's manual")
  endif()
else()
  install(TARGETS codeconvert-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES docs/codeconvert-cli.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES README.md docs/user-guide.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
# The window on Linux, its desktop entry and its icon: window/qt/CMakeLists.txt.

set(CPACK_PACKAGE_NAME codeconvert)
set(CPACK_PACKAGE_VENDOR "codeconvert")
set(CPACK_PACKAGE_CONTACT "codeconvert developers <codeconvert@localhost>"
    CACHE STRING "The packages' maintainer, \"Name <address>\"")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "repairs YUSCII text in a SQL Server database through ODBC")
# Lines under 80 characters, as Debian's control files want them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "codeconvert walks every row of the listed tables of an ODBC data source"
  "and turns the ten YUSCII punctuation characters in its text columns into"
  "the Slovenian and Croatian letters they stand for (Windows-1250), writing"
  "each changed row back by its key. It has a window (codeconvert) and a"
  "command-line runner with a preview, exclusions and a JSON report"
  "(codeconvert-cli).")
# The build's debugging information stays in the build folder.
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB)
endif()

# Debian: codeconvert_<version>_<architecture>.deb, installing under /usr;
# its dependencies are the packages of the libraries the programs really
# load, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# On Linux, FreeTDS is the driver that reaches SQL Server, and unixODBC's
# odbcinst registers it.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "tdsodbc, unixodbc")
# The scan looks words up in these (the dependency on libhunspell itself
# comes from dpkg-shlibdeps); without them it judges by shapes alone.
if(CODECONVERT_HUNSPELL)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hunspell-sl, hunspell-hr, hunspell-bs, hunspell-sr")
endif()

include(CPack)
