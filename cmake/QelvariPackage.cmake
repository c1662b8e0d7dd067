# The Debian package of the installed programs: cpack -G DEB in the build folder. The run-time
# dependencies are named by hand, as Debian 12 calls them, so that no packaging tools are needed.
set(CPACK_PACKAGE_NAME qelvari)
set(CPACK_PACKAGE_VENDOR "Qelvari")
set(CPACK_PACKAGE_CONTACT "Qelvari Developers <qelvari@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Gets the site icon of every favorite in the Favorites")
# Lines of at most 80 characters, their leading blank included, as Debian's tools show them.
set(CPACK_PACKAGE_DESCRIPTION
    "For every favorite in the Favorites folders (Internet Shortcuts and Link\n\
files), Qelvari finds the site's icon, downloads it, stores it and has the file\n\
manager show it. It has a small window and a terminal runner, qelvari-run.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY qelvari)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The debugging information stays in the build folder.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6 (>= 2.36), libstdc++6 (>= 12), libgcc-s1, libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), \
libqt6widgets6 (>= 6.4), qt6-qpa-plugins, libcurl4 (>= 7.88), ca-certificates, \
chromium-headless-shell | chromium, fonts-ipafont-gothic, xdg-utils, libglib2.0-0 (>= 2.74)")
# The file manager shows the icons through the desktop's metadata service.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gvfs")
include(CPack)
