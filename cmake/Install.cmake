# The program as an installed desktop application: the two programs, the
# desktop file, the icon in the hicolor theme and the AppStream metainfo, all
# under the GNU install folders, and a Debian package of them through CPack.

include(GNUInstallDirs)

# The desktop's name for the program; tools/make_artwork.py names the icon
# files after it too.
set(ALBUMHOUND_APP_ID "org.albumhound.Albumhound")
set(ALBUMHOUND_RELEASE_DATE "2026-12-23" CACHE STRING
    "Release date of this version (YYYY-MM-DD), for the metainfo")

install(TARGETS albumhound albumhound-cli
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES resources/${ALBUMHOUND_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

install(DIRECTORY resources/icons/hicolor
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# The MIME type of catalogue files, so that file managers open them here.
install(FILES resources/${ALBUMHOUND_APP_ID}.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)

configure_file(resources/${ALBUMHOUND_APP_ID}.metainfo.xml.in
  ${CMAKE_CURRENT_BINARY_DIR}/${ALBUMHOUND_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${ALBUMHOUND_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Debian package: cpack -G DEB (tools/package_deb.sh).
set(CPACK_PACKAGE_NAME "albumhound")
set(CPACK_PACKAGE_VENDOR "Albumhound developers")
set(CPACK_PACKAGE_CONTACT "Albumhound developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "look up discographies in the freedb CD database")
set(CPACK_PACKAGE_DESCRIPTION
    "Albumhound searches the web search of the freedb CD database for an \
artist or an album title and shows the albums found, with their tracks, as a \
tree that can be sorted, searched and saved as a catalogue file. The package \
also holds albumhound-cli, which reads and writes catalogue files and runs \
searches without a window.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "sound")
# The libraries the programs link are found by dpkg-shlibdeps (dpkg-dev).
# Qt's X11 platform plugin comes with libqt6gui6; the Wayland one is apart.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
# The connection dialog brings connections up through nmcli.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "network-manager")
include(CPack)

if(BUILD_TESTING)
  add_subdirectory(tests/install)
endif()
