# Installation layout in Debian's places for a game: games/hanemari, share/games/hanemari/{image,
# BGM,SE}, the manual page hanemari(6), the desktop entry, the AppStream metainfo with its
# screenshots and the hicolor icons. The Debian package itself is built from debian/.
set(HANEMARI_APP_ID io.github.hanemari.Hanemari)

# The game's public homepage, if it has one: the metainfo names it and the screenshots under it
# (screenshots/NAME.png, the pictures drawn below, which the publisher puts there). The game has
# none yet, so by default the metainfo names no address at all rather than one that belongs to
# no one; a publisher sets it with -DHANEMARI_HOMEPAGE=URL (and Homepage in debian/control).
set(HANEMARI_HOMEPAGE ""
  CACHE STRING "Project homepage named by the AppStream metainfo, with its screenshots under screenshots/ there (empty: none)")
# Build folders configured when the default was a placeholder address still hold it in their cache.
if(HANEMARI_HOMEPAGE STREQUAL "https://hanemari.example.org/")
  set_property(CACHE HANEMARI_HOMEPAGE PROPERTY VALUE "")
endif()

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
set(HANEMARI_METAINFO_HOMEPAGE "")
if(homepage)
  set(HANEMARI_METAINFO_HOMEPAGE "  <url type=\"homepage\">${homepage}/</url>\n")
endif()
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
# A screenshot is named by its address on the web: none without a homepage to hold them.
if(homepage)
  set(HANEMARI_METAINFO_SCREENSHOTS "  <screenshots>\n${HANEMARI_METAINFO_SCREENSHOTS}  </screenshots>\n")
else()
  set(HANEMARI_METAINFO_SCREENSHOTS "")
endif()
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
# stamp, so two builds give the same bytes).
find_program(HANEMARI_SCDOC scdoc REQUIRED)
find_program(HANEMARI_GZIP gzip REQUIRED)
set(HANEMARI_MANPAGE ${CMAKE_BINARY_DIR}/dist/hanemari.6.gz)
add_custom_command(OUTPUT ${HANEMARI_MANPAGE}
  COMMAND sh -c "'${HANEMARI_SCDOC}' < '${PROJECT_SOURCE_DIR}/dist/hanemari.6.scd' | '${HANEMARI_GZIP}' -9n > '${HANEMARI_MANPAGE}'"
  DEPENDS ${PROJECT_SOURCE_DIR}/dist/hanemari.6.scd
  COMMENT "Manual page hanemari(6)"
  VERBATIM)
add_custom_target(manpage ALL DEPENDS ${HANEMARI_MANPAGE})
install(FILES ${HANEMARI_MANPAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
