# Installation layout and the Debian package built from it with CPack, in Debian's places for a
# game: games/hanemari, share/games/hanemari/{image,BGM,SE}, the manual page hanemari(6), the
# desktop entry, the AppStream metainfo with its screenshots, the hicolor icons and the docs.
set(HANEMARI_APP_ID io.github.hanemari.Hanemari)

set(HANEMARI_PACKAGE_MAINTAINER "The Hanemari developers <maintainers@users.noreply.c-seed-6d9ed840.example>"
  CACHE STRING "Maintainer field of the Debian package (Name <address>)")
set(HANEMARI_HOMEPAGE "https://hanemari.example.org/"
  CACHE STRING "Project homepage named by the AppStream metainfo; its screenshots are expected under screenshots/ there")
set(HANEMARI_DEBIAN_REVISION 1 CACHE STRING "Debian revision of the package (the part after the version's hyphen)")

install(TARGETS hanemari RUNTIME DESTINATION ${HANEMARI_INSTALL_BINDIR})

# The data and icons are generated into the build tree by tools/artgen and tools/soundgen; a
# missing folder means an unfinished build, and the install fails instead of shipping a game
# without its pictures or sounds. Only the files the game reads are taken.
install(DIRECTORY ${CMAKE_BINARY_DIR}/image DESTINATION ${HANEMARI_INSTALL_DATADIR}
  FILES_MATCHING PATTERN "*.png" PATTERN "*.jpg")
install(DIRECTORY ${CMAKE_BINARY_DIR}/BGM ${CMAKE_BINARY_DIR}/SE
  DESTINATION ${HANEMARI_INSTALL_DATADIR} FILES_MATCHING PATTERN "*.mp3")
# Icons carry the application id, the name the desktop entry's Icon key gives.
foreach(size ${HANEMARI_ICON_SIZES})
  install(FILES ${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps/hanemari.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${HANEMARI_APP_ID}.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/dist/${HANEMARI_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# Screenshots for the metainfo, drawn by the game itself from regression demos at build time, so
# they always show the game as built: DEMO FRAME NAME CAPTION per entry.
set(HANEMARI_SCREENSHOTS
  menus 5 title "Title screen"
  stage2_door 700 stage "Climbing the second stage"
  boss_won 1250 boss "Fighting a stage's boss"
  music_room 120 music_room "The music room")
set(HANEMARI_SCREENSHOT_DIR ${CMAKE_BINARY_DIR}/screenshots)
string(REGEX REPLACE "/+$" "" homepage "${HANEMARI_HOMEPAGE}")
set(HANEMARI_SCREENSHOT_FILES)
set(HANEMARI_METAINFO_SCREENSHOTS "")
set(screenshot_type default)
list(LENGTH HANEMARI_SCREENSHOTS count)
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last} 4)
  math(EXPR j1 "${i} + 1")
  math(EXPR j2 "${i} + 2")
  math(EXPR j3 "${i} + 3")
  list(GET HANEMARI_SCREENSHOTS ${i} demo)
  list(GET HANEMARI_SCREENSHOTS ${j1} frame)
  list(GET HANEMARI_SCREENSHOTS ${j2} name)
  list(GET HANEMARI_SCREENSHOTS ${j3} caption)
  set(png ${HANEMARI_SCREENSHOT_DIR}/${name}.png)
  set(demo_file ${PROJECT_SOURCE_DIR}/tests/demos/${demo}.demo)
  math(EXPR frames "${frame} + 1")
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${HANEMARI_SCREENSHOT_DIR}
    COMMAND hanemari --headless --datadir ${CMAKE_BINARY_DIR} --replay ${demo_file}
      --frames ${frames} --screenshot ${frame}:${png}
    DEPENDS hanemari art sounds ${demo_file}
    COMMENT "Screenshot ${name}.png: frame ${frame} of ${demo}.demo"
    VERBATIM)
  list(APPEND HANEMARI_SCREENSHOT_FILES ${png})
  string(APPEND HANEMARI_METAINFO_SCREENSHOTS
    "    <screenshot type=\"${screenshot_type}\">\n"
    "      <caption>${caption}</caption>\n"
    "      <image type=\"source\" width=\"640\" height=\"480\">${homepage}/screenshots/${name}.png</image>\n"
    "    </screenshot>\n")
  set(screenshot_type extra)
endforeach()
# Not part of the default target where the game cannot run during the build (cross-compiled,
# say for a browser) or would run with the leak checker (sanitizer builds).
if(CMAKE_CROSSCOMPILING OR HANEMARI_SANITIZE)
  add_custom_target(screenshots DEPENDS ${HANEMARI_SCREENSHOT_FILES})
  set(HANEMARI_SCREENSHOTS_BUILT OFF)
else()
  add_custom_target(screenshots ALL DEPENDS ${HANEMARI_SCREENSHOT_FILES})
  set(HANEMARI_SCREENSHOTS_BUILT ON)
endif()

set(HANEMARI_METAINFO ${CMAKE_BINARY_DIR}/dist/${HANEMARI_APP_ID}.metainfo.xml)
configure_file(${PROJECT_SOURCE_DIR}/dist/${HANEMARI_APP_ID}.metainfo.xml.in ${HANEMARI_METAINFO} @ONLY)
install(FILES ${HANEMARI_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The manual page, written in scdoc and compressed as Debian wants it (gzip -9n: no name or time
# stamp, so two builds give the same bytes). The Debian changelog is compressed the same way.
find_program(HANEMARI_SCDOC scdoc REQUIRED)
find_program(HANEMARI_GZIP gzip REQUIRED)
set(HANEMARI_MANPAGE ${CMAKE_BINARY_DIR}/dist/hanemari.6.gz)
set(HANEMARI_CHANGELOG ${CMAKE_BINARY_DIR}/dist/changelog.Debian.gz)
add_custom_command(OUTPUT ${HANEMARI_MANPAGE}
  COMMAND sh -c "'${HANEMARI_SCDOC}' < '${PROJECT_SOURCE_DIR}/dist/hanemari.6.scd' | '${HANEMARI_GZIP}' -9n > '${HANEMARI_MANPAGE}'"
  DEPENDS ${PROJECT_SOURCE_DIR}/dist/hanemari.6.scd
  COMMENT "Manual page hanemari(6)"
  VERBATIM)
add_custom_command(OUTPUT ${HANEMARI_CHANGELOG}
  COMMAND sh -c "'${HANEMARI_GZIP}' -9n < '${PROJECT_SOURCE_DIR}/dist/changelog' > '${HANEMARI_CHANGELOG}'"
  DEPENDS ${PROJECT_SOURCE_DIR}/dist/changelog
  VERBATIM)
add_custom_target(manpage ALL DEPENDS ${HANEMARI_MANPAGE} ${HANEMARI_CHANGELOG})
install(FILES ${HANEMARI_MANPAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
# Debian keeps every package's copyright notice and changelog in its doc folder.
install(FILES ${PROJECT_SOURCE_DIR}/dist/copyright ${HANEMARI_CHANGELOG}
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/hanemari)

# lintian's overrides for this package, each with its reason written beside it.
install(FILES ${PROJECT_SOURCE_DIR}/dist/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME hanemari)

# Debian package: `cpack -G DEB` or `cmake --build DIR --target package` in a release build.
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
# A Debian revision makes the version non-native, the kind whose changelog is
# changelog.Debian.gz; dist/changelog's newest entry must name the same version.
set(CPACK_DEBIAN_PACKAGE_RELEASE ${HANEMARI_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${HANEMARI_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${HANEMARI_HOMEPAGE})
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
