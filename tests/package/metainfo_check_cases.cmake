# metainfo_matches_build.cmake against the built metainfo changed one way a case: what it must
# refuse (a placeholder address coming back, a screenshot with nowhere to be) and what a
# publisher's real homepage with its screenshots looks like (accepted).
# usage: cmake -DMETAINFO=FILE -DDIST=DIR -DVERSION=X.Y.Z -DBINARY=NAME -DSCREENSHOTS=DIR
#          -DCHECK=metainfo_matches_build.cmake -DWORK=DIR -P metainfo_check_cases.cmake
file(READ ${METAINFO} built)
set(launch "  <launchable")
set(shot "  <screenshots>\n    <screenshot type=\"default\">\n      <image type=\"source\" width=\"640\" height=\"480\">")
set(end "</image>\n    </screenshot>\n  </screenshots>\n")
# NAME; the fault named (- for none: accepted); the text put before the launchable.
set(cases
  "the placeholder homepage" "placeholder address https://hanemari.example.org" "  <url type=\"homepage\">https://hanemari.example.org/</url>\n"
  "another reserved name" "placeholder address https://bugs.hanemari.test" "  <url type=\"bugtracker\">https://bugs.hanemari.test/</url>\n"
  "example.com with a port" "placeholder address http://www.example.com:8080" "  <url type=\"homepage\">http://www.example.com:8080/</url>\n"
  "a screenshot with no homepage" "a screenshot with no homepage to hold it" "${shot}https://games.hanemari.net/screenshots/title.png${end}"
  "a screenshot outside the homepage" "screenshot outside https://hanemari.net/screenshots/" "  <url type=\"homepage\">https://hanemari.net/</url>\n${shot}https://cdn.hanemari.net/screenshots/title.png${end}"
  "a screenshot the build did not draw" "screenshot nothing.png was not drawn" "  <url type=\"homepage\">https://hanemari.net/</url>\n${shot}https://hanemari.net/screenshots/nothing.png${end}"
  "a real homepage with a drawn screenshot" - "  <url type=\"homepage\">https://hanemari.net/</url>\n${shot}https://hanemari.net/screenshots/title.png${end}"
  "a name that only ends like a reserved one" - "  <url type=\"homepage\">https://mytest.net/</url>\n")
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/title.png "")  # the check looks only for the file
set(wrong)
list(LENGTH cases count)
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last} 3)
  math(EXPR j "${i} + 1")
  math(EXPR k "${i} + 2")
  list(GET cases ${i} name)
  list(GET cases ${j} fault)
  list(GET cases ${k} added)
  string(REPLACE "${launch}" "${added}${launch}" text "${built}")
  file(WRITE ${WORK}/case.metainfo.xml "${text}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DMETAINFO=${WORK}/case.metainfo.xml -DDIST=${DIST}
      -DVERSION=${VERSION} -DBINARY=${BINARY} -DSCREENSHOTS=${WORK} -P ${CHECK}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(fault STREQUAL "-" AND NOT result EQUAL 0)
    list(APPEND wrong "refused ${name}: ${out}")
  elseif(NOT fault STREQUAL "-")
    string(FIND "${out}" "${fault}" at)
    if(result EQUAL 0 OR at EQUAL -1)
      list(APPEND wrong "${name}: not refused as '${fault}': ${out}")
    endif()
  endif()
endforeach()
if(wrong)
  list(JOIN wrong "\n  " wrong)
  message(FATAL_ERROR "metainfo check:\n  ${wrong}")
endif()
