# Read by cpack once per generator before packaging. Without dpkg-shlibdeps CPack would quietly
# build a .deb that declares none of its shared libraries and then fails to start on a machine
# that lacks one; refuse instead.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(HANEMARI_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(NOT HANEMARI_DPKG_SHLIBDEPS)
    message(FATAL_ERROR "dpkg-shlibdeps not found: install dpkg-dev (scripts/setup.sh --package) "
      "so that the package declares the libraries it needs")
  endif()
endif()
