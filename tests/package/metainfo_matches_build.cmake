# What appstreamcli does not check but a software centre relies on: the newest <release> is the
# version being built (or players see an outdated version and changelog), the launchable names
# a desktop entry that is installed, the provided binary is the one installed, and the OARS
# rating uses the known levels (an unknown level counts as unrated), no address is a placeholder,
# and every screenshot named is under the homepage and was drawn by the build (a software centre
# would show a broken picture).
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

# Addresses: none a placeholder (the reserved names of RFC 2606 and 6761 belong to no one, and a
# software centre would send players there), and screenshots only under the homepage named.
string(REGEX MATCHALL "[a-z]+://[^/<\"]*" hosts "${text}")
foreach(host IN LISTS hosts)
  if(host MATCHES "://([^/:@]*@)?(([^/:]*\\.)?(example|test|invalid|localhost)|([^/:]*\\.)?example\\.(com|net|org))\\.?(:|$)")
    list(APPEND faults "placeholder address ${host}")
  endif()
endforeach()
set(homepage "")
if(text MATCHES "<url type=\"homepage\">([^<]*)</url>")
  set(homepage ${CMAKE_MATCH_1})
endif()
string(REGEX MATCHALL "<image[^>]*>[^<]*</image>" images "${text}")
foreach(image IN LISTS images)
  if(NOT homepage)
    list(APPEND faults "a screenshot with no homepage to hold it: ${image}")
  else()
    string(REGEX REPLACE "^<image[^>]*>(.*)</image>$" "\\1" address "${image}")
    string(FIND "${address}" "${homepage}screenshots/" at)
    string(LENGTH "${homepage}screenshots/" length)
    set(name "")
    if(at EQUAL 0)
      string(SUBSTRING "${address}" ${length} -1 name)
    endif()
    if(name STREQUAL "" OR name MATCHES "/")
      list(APPEND faults "screenshot outside ${homepage}screenshots/: ${image}")
    elseif(SCREENSHOTS AND NOT EXISTS ${SCREENSHOTS}/${name})
      list(APPEND faults "screenshot ${name} was not drawn into ${SCREENSHOTS}")
    endif()
  endif()
endforeach()

if(faults)
  list(JOIN faults "\n  " faults)
  message(FATAL_ERROR "${METAINFO}:\n  ${faults}")
endif()
