# The Debian package of the Linux program: `cpack -G DEB` in the build tree (see
# scripts/package.sh) makes halvick-maze_<version>_<arch>.deb with what `cmake --install`
# puts under /usr, the program stripped, its dependencies found by dpkg-shlibdeps, and the
# licence as a machine-readable copyright file.

# The copyright file in the format Debian reads by machine, with the licence's own text.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE halvick_license)
string(REGEX REPLACE "^MIT License\n\nCopyright \\(c\\) [^\n]*\n\n" "" halvick_license
                     "${halvick_license}")
string(REGEX REPLACE "\n+$" "" halvick_license "${halvick_license}")
string(REPLACE "\n\n" "\n.\n" halvick_license "${halvick_license}")
string(REPLACE "\n" "\n " halvick_license " ${halvick_license}")
set(halvick_doc ${PROJECT_BINARY_DIR}/package-doc)
file(WRITE ${halvick_doc}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: halvick-maze

Files: *
Copyright: 2026 the Halvick Maze Screen Saver authors
License: Expat

License: Expat
${halvick_license}
")

# The changelog that Debian wants beside it, compressed as it wants it.
set(halvick_maintainer "Halvick Maze Screen Saver authors <authors@halvick-maze.example>")
file(WRITE ${halvick_doc}/changelog
"halvick-maze (${PROJECT_VERSION}) unstable; urgency=medium

  * The Linux program with its settings dialog and XScreenSaver module, and the
    Windows screen saver.

 -- ${halvick_maintainer}  Sat, 26 Dec 2026 00:00:00 +0000
")
find_program(HALVICK_GZIP gzip REQUIRED)
add_custom_command(
  OUTPUT ${halvick_doc}/changelog.gz
  COMMAND ${HALVICK_GZIP} -9nc ${halvick_doc}/changelog > ${halvick_doc}/changelog.gz
  DEPENDS ${halvick_doc}/changelog
  COMMENT "Compressing the changelog")
add_custom_target(halvick_changelog ALL DEPENDS ${halvick_doc}/changelog.gz)
add_dependencies(halvick-maze halvick_changelog)

include(GNUInstallDirs)
set(halvick_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/halvick-maze)
install(FILES ${halvick_doc}/copyright ${halvick_doc}/changelog.gz DESTINATION ${halvick_doc_dir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME halvick-maze)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the Halvick Maze Screen Saver authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "screen saver that builds and solves random mazes")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
find_program(HALVICK_DPKG dpkg)
if(HALVICK_DPKG)
  execute_process(COMMAND ${HALVICK_DPKG} --print-architecture
                  OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${halvick_maintainer}")
# Qt's X11 platform comes with libqt6gui6; its Wayland platform, which a Wayland session's
# saver runs on, is a package of its own.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS xscreensaver)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The long description; CPack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Builds one random maze after another to fill the screen, then walks a solver
from the entrance to the exit, painting its moves ahead in one colour and its
steps back in another. A picture from the user's list may sit in the maze.

It runs full screen, in a window of its own or as an XScreenSaver module, and
has a settings dialog for its colours, hall widths, pace and pictures.")
include(CPack)
