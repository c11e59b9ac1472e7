# The Debian package: CPack's DEB generator packs what `cmake --install`
# puts in place (the program, its desktop entry, icons and metainfo).
# Build it with `./x package`.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME metatag-generator)
set(CPACK_PACKAGE_VENDOR "${METATAG_MAKER_NAME}")
set(CPACK_PACKAGE_CONTACT "${METATAG_MAKER_NAME} <${METATAG_MAKER_EMAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "compose the meta tags for the head section of a web page")
set(CPACK_PACKAGE_DESCRIPTION
  "A small desktop tool for web authors. Type a page title, a description and\n"
  "keywords, tick the optional meta tags the page is to carry, switch on a timed\n"
  "redirect if needed, and the tool composes the matching HTML head block, ready\n"
  "to copy into the page. Writing tips and a printable manual come with it.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${METATAG_MAKER_WEBSITE}")
# dpkg-shlibdeps finds the libraries the program links: Qt 6 Widgets,
# PrintSupport, Gui and Core, and the C and C++ runtimes.
# Debian's
# libqt6gui6 also carries the X11 and offscreen platform plugins and the
# JPEG reader for the banner, which Qt loads at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The links cannot show the fonts that stand in for the Windows faces the
# windows were laid out with.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, fonts-dejavu-core")
# Without Qt's Wayland plugin the windows still open in a Wayland session,
# through XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")

include(CPack)
