# The browser build's libraries, built with emcc by web/deps.sh into HANEMARI_WEB_DEPS, as the
# imported targets the desktop build gets from pkg-config and CMake's find modules.
set(HANEMARI_WEB_DEPS ${PROJECT_SOURCE_DIR}/build/web-deps CACHE PATH
  "Where web/deps.sh installed zlib, libpng, libjpeg and libmpg123 for emscripten")
foreach(lib z png16 jpeg mpg123)
  if(NOT EXISTS ${HANEMARI_WEB_DEPS}/lib/lib${lib}.a)
    message(FATAL_ERROR "${HANEMARI_WEB_DEPS}/lib/lib${lib}.a is missing: run web/deps.sh")
  endif()
endforeach()
function(hanemari_web_library target file)
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${HANEMARI_WEB_DEPS}/lib/${file}
    INTERFACE_INCLUDE_DIRECTORIES ${HANEMARI_WEB_DEPS}/include INTERFACE_LINK_LIBRARIES "${ARGN}")
endfunction()
hanemari_web_library(ZLIB::ZLIB libz.a)
hanemari_web_library(PNG::PNG libpng16.a ZLIB::ZLIB)
hanemari_web_library(JPEG::JPEG libjpeg.a)
hanemari_web_library(PkgConfig::MPG123 libmpg123.a)
# The settings file's parser: libinih's header only; the browser's own ini_parse_stream is
# src/media/web/settings_parser.cpp.
add_library(PkgConfig::INIH INTERFACE IMPORTED GLOBAL)
set_target_properties(PkgConfig::INIH PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${HANEMARI_WEB_DEPS}/include)
# WebAssembly SIMD and bulk memory (every browser of the last years has both): the canvas's
# blends vectorise as they do on the desktop, and memcpy and memset become single instructions
# (without bulk memory, emscripten's memcpy leaves WebAssembly for JavaScript on every copy
# of 512 bytes or more: each row of every tile).
add_compile_options(-msimd128 -mbulk-memory)
add_link_options(-mbulk-memory)
