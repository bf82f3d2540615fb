# Installation layout (GNUInstallDirs) and the Debian package built from it with CPack.
# Installed tree: bin/hanemari, share/hanemari/{image,BGM,SE}, the desktop entry, the
# AppStream metainfo and the hicolor icons; the game finds its data from bin/ via ../share/hanemari.
include(GNUInstallDirs)

set(HANEMARI_APP_ID io.github.hanemari.Hanemari)
set(HANEMARI_DATA_DESTINATION ${CMAKE_INSTALL_DATADIR}/hanemari)

install(TARGETS hanemari RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The data and icons are generated into the build tree by tools/artgen and tools/soundgen; a
# missing folder means an unfinished build, and the install fails instead of shipping a game
# without its pictures or sounds. Only the files the game reads are taken.
install(DIRECTORY ${CMAKE_BINARY_DIR}/image DESTINATION ${HANEMARI_DATA_DESTINATION}
  FILES_MATCHING PATTERN "*.png" PATTERN "*.jpg")
install(DIRECTORY ${CMAKE_BINARY_DIR}/BGM ${CMAKE_BINARY_DIR}/SE
  DESTINATION ${HANEMARI_DATA_DESTINATION} FILES_MATCHING PATTERN "*.mp3")
# icons/hicolor/NxN/apps/hanemari.png at the usual sizes.
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons DESTINATION ${CMAKE_INSTALL_DATADIR}
  FILES_MATCHING PATTERN "hanemari.png")

install(FILES ${PROJECT_SOURCE_DIR}/dist/${HANEMARI_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/dist/${HANEMARI_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Debian package: `cpack -G DEB` or `cmake --build DIR --target package` in a release build.
set(HANEMARI_PACKAGE_MAINTAINER "The Hanemari developers <maintainers@users.noreply.c-seed-6d9ed840.example>"
  CACHE STRING "Maintainer field of the Debian package (Name <address>)")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hanemari)
set(CPACK_PACKAGE_VENDOR "The Hanemari developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small side-scrolling platformer (跳鞠譚)")
# Lines of at most 80 columns, as dpkg and apt show them unwrapped.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Pick one of four stages, then run, dash and jump across a scrolling map with\n"
  "ice, enemies and pits. Behind each stage's sliding door a jumping,\n"
  "fire-spitting boss waits: stomp it three times to clear the stage. A music\n"
  "room plays the game's eight tracks. The game is played with the keyboard or\n"
  "a gamepad, and its texts are in Japanese.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY hanemari)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${HANEMARI_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Shared-library dependencies come from dpkg-shlibdeps; the Japanese font is loaded through
# fontconfig at run time, so no library names it and it is declared here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic | fonts-noto-cjk")
# Checks run by cpack itself before it stages anything (see the file).
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/PackagingChecks.cmake)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/")
include(CPack)
