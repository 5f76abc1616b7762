# Installing the program and the Debian package built from it (make package):
# the executable in bin/, app/ (templates, static files, sample catalogues)
# under share/valorador/, the README, licence and changelog under
# share/doc/valorador/, a desktop entry with its icon and a manual page. The
# program finds app/ as <bin>/../share/valorador/app, so the tree works under
# any prefix or unpacked root. Bootstrap is not shipped: the package depends on
# Debian's libjs-bootstrap5 and the program serves it from there.
include(GNUInstallDirs)
# Installing (and so packaging) takes the program as built, without building
# every target first: `make package` builds the program, not the test suite.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS valorador RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# vendor/ may hold a Bootstrap copy left by an older build: never shipped.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/app/ DESTINATION ${CMAKE_INSTALL_DATADIR}/valorador/app
        PATTERN vendor EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/valorador.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/app/static/logo.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME valorador.svg)

# Debian wants the changelog and the manual page compressed (gzip -9, no name or
# time stamp), and the licence as the file "copyright" in machine-readable form.
set(packaging_out ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${packaging_out})
foreach(source changelog valorador.1)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/packaging/${source})
  execute_process(COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/packaging/${source}
                  OUTPUT_FILE ${packaging_out}/${source}.gz COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# The changelog's latest entry must be the version being packaged.
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/changelog changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^valorador \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog does not open with version ${PROJECT_VERSION}: "
                      "add an entry for it")
endif()

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)
file(READ ${CMAKE_SOURCE_DIR}/LICENSE licence_text)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" licence_holder "${licence_text}")
set(licence_holder "${CMAKE_MATCH_1}")
string(FIND "${licence_text}" "Permission is hereby granted" licence_start)
if(licence_start EQUAL -1 OR licence_holder STREQUAL "")
  message(FATAL_ERROR "LICENSE is not the MIT (Expat) licence this file expects")
endif()
string(SUBSTRING "${licence_text}" ${licence_start} -1 licence_body)
string(STRIP "${licence_body}" licence_body)
string(REGEX REPLACE "\n\n" "\n.\n" licence_body "${licence_body}")
string(REGEX REPLACE "\n" "\n " licence_body "${licence_body}")
file(WRITE ${packaging_out}/copyright
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: valorador\n\n"
  "Files: *\n"
  "Copyright: ${licence_holder}\n"
  "License: Expat\n"
  " ${licence_body}\n")

install(FILES ${CMAKE_SOURCE_DIR}/README.md ${packaging_out}/copyright ${packaging_out}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${packaging_out}/valorador.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME valorador)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Valorador BRAE maintainers <maintainers@valorador-brae.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "values regulatory asset inventories of electricity network operators")
# Lines of at most 80 characters; an empty line separates paragraphs.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Valorador BRAE serves one page on the loopback interface and opens the\n"
  "browser on it. The user loads the base inventory (BRA0) and the Listas\n"
  "workbook, then downloads the valued inventory of an adjusted inventory\n"
  "(module 1) and the summary of a reviewed valued inventory by inventory type,\n"
  "voltage level, category and year (module 2). The commands leer, valorar,\n"
  "resumir and ejemplo do the same from a console.\n"
  "\n"
  "The UC catalogues shipped are synthetic sample files, not for a filing; the\n"
  "operator's official catalogues go in ~/.config/valorador/catalogos.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the executable links are worked out by dpkg-shlibdeps; the
# page's Bootstrap and the browser opener are not linked, so they are named.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libjs-bootstrap5")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
