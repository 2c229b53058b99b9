# The program as an installed desktop application: the two programs, the
# desktop file, the icon in the hicolor theme, the AppStream metainfo, the
# manual pages, the bash completion and the licence and changelog, all under
# the GNU install folders, and a Debian package of them through CPack.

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

# Manual pages and the changelog go gzipped, without name or time stamp so
# that the package is the same from build to build.
find_program(ALBUMHOUND_GZIP gzip REQUIRED)
set(gzipped_files)
function(albumhound_gzip source name)
  set(copy ${CMAKE_CURRENT_BINARY_DIR}/gzipped/${name})
  add_custom_command(OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    COMMAND ${ALBUMHOUND_GZIP} -9nf ${copy}
    DEPENDS ${source} VERBATIM)
  set(gzipped_files ${gzipped_files} ${copy}.gz PARENT_SCOPE)
endfunction()
foreach(page albumhound.1 albumhound-cli.1)
  albumhound_gzip(${PROJECT_SOURCE_DIR}/docs/man/${page} ${page})
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/gzipped/${page}.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
albumhound_gzip(${PROJECT_SOURCE_DIR}/resources/debian/changelog changelog)
add_custom_target(albumhound_gzipped ALL DEPENDS ${gzipped_files})

# Debian's places: the machine-readable copyright file holds the licence.
install(FILES resources/debian/copyright
  ${CMAKE_CURRENT_BINARY_DIR}/gzipped/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/albumhound)

install(FILES resources/debian/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME albumhound)

install(FILES resources/albumhound-cli.bash
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
  RENAME albumhound-cli)

# Debian package: cpack -G DEB (tools/package_deb.sh).
set(CPACK_PACKAGE_NAME "albumhound")
set(CPACK_PACKAGE_VENDOR "Albumhound developers")
set(CPACK_PACKAGE_CONTACT
    "Albumhound developers <albumhound@users.noreply.codeberg.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "look up discographies on MusicBrainz and the CD database")
# One line of the package's extended description per line, each under 80
# columns.
set(CPACK_PACKAGE_DESCRIPTION
    "Albumhound searches MusicBrainz or the CD database (gnudb) for an artist
or an album title and shows the albums found, with their tracks, as a tree
that can be sorted, searched and saved as a catalogue file to browse offline.

The package also holds albumhound-cli, which runs the same searches without
a window and reads, writes and exports catalogue files as JSON or CSV.")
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
