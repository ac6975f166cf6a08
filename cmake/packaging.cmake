# The Debian package: `cpack -G DEB` in the build directory, after a full
# build, makes moji_<version>_<arch>.deb holding what cmake --install puts
# under the prefix /usr (see install.cmake): the programs in /usr/bin,
# mojicad.cfg and mojixy.cfg in /etc/moji (conffiles: dpkg keeps a user's
# edits over an upgrade), the fonts and both licences in /usr/share/moji,
# copyright and changelog.gz in /usr/share/doc/moji, the manual pages in
# /usr/share/man. lintian's remaining findings are explained in README.md.
# The dependencies come from dpkg-shlibdeps (package dpkg-dev): libc6,
# libfreetype6 and libstdc++6 for mojifont; mojicad, mojixy and mojidxf need
# none where they are linked statically (MOJI_STATIC), else libc6 alone
# (they carry their C++ run-time).
set(MOJI_PACKAGE_MAINTAINER "moji maintainers <maintainers@moji.invalid>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME moji)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${MOJI_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Japanese text as stroke-font outlines for CAD programs")
set(CPACK_PACKAGE_DESCRIPTION [=[
mojicad, started by a host drawing program on its exchange file
jwc_temp.txt, replaces the text items there by the line segments of their
glyph outlines, or draws a text given on its command line. mojixy writes
the outline points of a text to standard output. mojidxf writes a text,
or the text items of an exchange file, as closed outline polylines in a
DXF file. mojiplot writes a text as G-code, HPGL or SVG for engravers,
lasers and plotters. All draw Shift-JIS text (JIS X 0208 and ASCII) with
stroke fonts; all but mojixy also with line fonts (single strokes, LFF), such
as the Japanese line font of librecad-data.]=])
if(MOJI_BUILDS_FONTS)
  string(APPEND CPACK_PACKAGE_DESCRIPTION [=[
 The default fonts GOTHIC and
MINCHO, made from IPA Gothic and IPA Mincho, are included (IPA Font
License v1.0, /usr/share/moji/FONTS-LICENSE), with the font builder
mojifont and the picture maker mojisvg.]=])
else()
  string(APPEND CPACK_PACKAGE_DESCRIPTION [=[
 This build holds no fonts.]=])
endif()
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

# CPack runs the install with the prefix /usr and DESTDIR pointing into its
# staging tree, so that the configuration files name /usr/share/moji and
# lie in /etc/moji.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MOJI_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The line fonts (KST32B, ISO 3098 lettering) that --font NAME.lff finds in
# /usr/share/librecad/fonts.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS librecad-data)
# Control files with the modes dpkg-deb gives them (0644, scripts 0755).
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
if(MOJI_FONT_FILES)
  # The configuration files in /etc are conffiles (install.cmake puts them
  # in /etc/moji for the prefix /usr).
  file(WRITE ${CMAKE_BINARY_DIR}/debian/conffiles "/etc/moji/mojicad.cfg\n/etc/moji/mojixy.cfg\n")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/debian/conffiles)
endif()

include(CPack)
