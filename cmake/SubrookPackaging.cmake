# The Debian package (`make package`): the window program, subrook-cli, the .desktop file, the
# icon, the MIME types, the manual pages, the bash completion, the copyright file and the
# changelog, as installed by the install() rules of packaging/.
# Our own libraries are linked statically, so the package depends only on the Debian libraries
# the two programs load; dpkg-shlibdeps works them out from the installed binaries.
set(SUBROOK_PACKAGE_MAINTAINER "Subrook maintainers <maintainers@subrook.example>" CACHE STRING
    "Maintainer field of the Debian package (name <address>)")
set(SUBROOK_PACKAGE_HOMEPAGE "https://subrook.example/" CACHE STRING
    "Homepage field of the Debian package")

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "subrook")
set(CPACK_PACKAGE_VENDOR "Subrook")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# The extended description, under the summary line CPack puts first. dpkg shows it as it stands,
# so the lines are wrapped here, under 80 columns; CPack turns an empty line into the "."
# that separates paragraphs.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Subrook corrects SubRip (SRT) subtitles for delivery, with digital-cinema\n"
    "mastering in mind: it detects the text encoding, cleans malformed syntax,\n"
    "markup and character entities, repairs zero, short, overlapping and\n"
    "duplicated cues, shifts times by an offset or converts them between frame\n"
    "rates, reflows the text to the characters-per-line limit of a DCI format\n"
    "and checks the reading speed, listing every repair in a QC report.\n"
    "\n"
    "It also extracts the captions of Final Cut Pro FCPXML event exports as one\n"
    "SRT file per project.\n"
    "\n"
    "The package holds the desktop program and the command-line tool\n"
    "subrook-cli, which runs the same jobs without a window.")
set(CPACK_PACKAGE_CONTACT "${SUBROOK_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "subrook")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
# Folders the package creates are 0755 whatever the umask of the machine that builds it.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "video")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SUBROOK_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${SUBROOK_PACKAGE_HOMEPAGE}")
# Fills Depends from the shared libraries the installed binaries need (Qt, ICU, PCRE2, expat,
# libuuid, libstdc++ …); needs dpkg-shlibdeps from dpkg-dev.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The desktop database and MIME cache are refreshed by the triggers of desktop-file-utils and
# shared-mime-info when those are installed; nothing to run ourselves.

include(CPack)
