# The Debian package, made by CPack from the install rules:
#   cpack --config build/release/CPackConfig.cmake -B build/release/package
# Its dependencies are computed from the programs' libraries (dpkg-shlibdeps).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME linkdex)
set(CPACK_PACKAGE_VENDOR "LinkDex developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(LINKDEX_MAINTAINER "LinkDex developers <linkdex@example.org>" CACHE STRING
    "Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT ${LINKDEX_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "index of Web sites and e-mail addresses")
# The synopsis above comes first; this is the extended description after it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[LinkDex keeps two personal indexes, one of Web sites and one of e-mail
addresses, each entry with a name, an address and a free comment, in plain
IDX files of fixed 240-character records. One window with a menu, a toolbar
and a status strip: add, view, modify, find, sort, list and print entries,
and move addresses through the clipboard.
.
linkdex-cli works on the same files from the shell: verify, list, find, add
and sort; import and export bookmark HTML, CSV, vCard and JSON; an address
query for mail clients; and a check for dead links.]=])
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Printed pages are drawn in Liberation Mono, which no library names.
# linkdex-cli loads libcurl when its check runs, so the computed list cannot
# see it either; CPack adds the computed dependencies to this list.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation")
if(TARGET linkdex-cli)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libcurl4")
endif()
# linkdex-cli open hands addresses to the desktop through xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
# The help viewer and the DOS command open a terminal through
# x-terminal-emulator when there is one; a printer is a CUPS queue.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "x-terminal-emulator, cups")
# Installed under /usr with DESTDIR, so the install-time paths written into
# the menu entry are the package's own, not the build folder's.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The control files get the owners and modes Debian policy asks for.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_INSTALL_DIRECTORY linkdex)
include(CPack)
