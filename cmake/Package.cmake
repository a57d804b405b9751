# The Debian package (make deb): the editor, its web engine module, the converter with its manual
# page, the desktop entry, the icon and the AppStream metainfo. Versioned from project().
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wrenpad)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR wrenpad)
set(CPACK_PACKAGE_CONTACT "wrenpad maintainers <wrenpad@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "rich-text editor with a multiple-document interface")
set(CPACK_PACKAGE_DESCRIPTION
  "wrenpad edits RTF documents in several windows inside one main window, with a formatting
toolbar that follows the caret, an RTF clipboard and printing. It reads RTF written by Word,
WordPad, LibreOffice, TextEdit, AbiWord and pandoc.
The package also holds wrenpad-rtf, a command-line converter from RTF to text, HTML, Markdown,
ODT and PDF, and from HTML, Markdown or plain text to RTF.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://example.org/wrenpad")
# Dependencies from dpkg-shlibdeps (Qt WebEngine's shlibs also name the package of Chromium's
# helper program, which the browser windows start).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Documents written on Windows keep their line and page breaks with the metric-compatible fonts.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, fonts-crosextra-carlito, fonts-crosextra-caladea")

install(FILES resources/org.wrenpad.wrenpad.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)

include(CPack)
