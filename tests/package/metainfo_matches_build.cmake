# What appstreamcli does not check but a software centre relies on: the newest <release> is the
# version being built (or players see an outdated version and changelog), the launchable names
# a desktop entry that is installed, the provided binary is the one installed, and the OARS
# rating uses the known levels (an unknown level counts as unrated), and every screenshot named
# was drawn by the build (a software centre would show a broken picture).
# usage: cmake -DMETAINFO=FILE -DDIST=DIR -DVERSION=X.Y.Z -DBINARY=NAME -DSCREENSHOTS=DIR
#          -P metainfo_matches_build.cmake
# An empty SCREENSHOTS (a build that draws none, such as a sanitizer build) skips the pictures.
file(READ ${METAINFO} text)
set(faults)

if(NOT text MATCHES "<releases>[ \t\r\n]*<release version=\"([^\"]+)\"")
  list(APPEND faults "no <release> in <releases>")
elseif(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  list(APPEND faults "newest release is ${CMAKE_MATCH_1}, the build is ${VERSION}")
endif()

if(NOT text MATCHES "<launchable type=\"desktop-id\">([^<]+)</launchable>")
  list(APPEND faults "no desktop-id launchable")
elseif(NOT EXISTS ${DIST}/${CMAKE_MATCH_1})
  list(APPEND faults "launchable ${CMAKE_MATCH_1} is not a desktop entry in ${DIST}")
endif()

if(NOT text MATCHES "<binary>${BINARY}</binary>")
  list(APPEND faults "does not provide the binary ${BINARY}")
endif()

if(NOT text MATCHES "<content_rating type=\"oars-1\\.1\">(.*)</content_rating>")
  list(APPEND faults "no oars-1.1 content rating")
else()
  string(REGEX MATCHALL "<content_attribute id=\"[a-z-]+\">[^<]*</content_attribute>" attributes
    "${CMAKE_MATCH_1}")
  if(NOT attributes)
    list(APPEND faults "empty content rating")
  endif()
  foreach(attribute IN LISTS attributes)
    if(NOT attribute MATCHES ">(none|mild|moderate|intense)<")
      list(APPEND faults "unknown level in ${attribute}")
    endif()
  endforeach()
endif()

string(REGEX MATCHALL "<image[^>]*>[^<]*</image>" images "${text}")
if(NOT images)
  list(APPEND faults "no screenshot")
endif()
foreach(image IN LISTS images)
  if(NOT image MATCHES "/screenshots/([^/<]+)</image>")
    list(APPEND faults "screenshot outside the homepage's screenshots/: ${image}")
  elseif(SCREENSHOTS AND NOT EXISTS ${SCREENSHOTS}/${CMAKE_MATCH_1})
    list(APPEND faults "screenshot ${CMAKE_MATCH_1} was not drawn into ${SCREENSHOTS}")
  endif()
endforeach()

if(faults)
  list(JOIN faults "\n  " faults)
  message(FATAL_ERROR "${METAINFO}:\n  ${faults}")
endif()
