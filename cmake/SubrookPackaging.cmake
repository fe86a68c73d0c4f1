# The Debian package (`make package`): the window program, subrook-cli, the .desktop file, the
# icon and the MIME types, as installed by the install() rules of packaging/ and src/.
# Our own libraries are linked statically, so the package depends only on the Debian libraries
# the two programs load; dpkg-shlibdeps works them out from the installed binaries.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "subrook")
set(CPACK_PACKAGE_VENDOR "Subrook")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Corrects SubRip (SRT) subtitles for delivery: encoding detection, syntax and markup cleaning, "
    "timing repair, frame-rate conversion, offsets and reflow to DCI line limits; extracts the "
    "captions of Final Cut Pro FCPXML event exports as SRT files. Includes the command-line tool "
    "subrook-cli.")
set(CPACK_PACKAGE_CONTACT "Subrook maintainers <subrook@localhost>")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "subrook")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "video")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
# Fills Depends from the shared libraries the installed binaries need (Qt, ICU, PCRE2, expat,
# libuuid, libstdc++ …); needs dpkg-shlibdeps from dpkg-dev.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The desktop database and MIME cache are refreshed by the triggers of desktop-file-utils and
# shared-mime-info when those are installed; nothing to run ourselves.

include(CPack)
