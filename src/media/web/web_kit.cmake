# The browser backend (included by ../CMakeLists.txt under emscripten): the text atlas is read
# with zlib; the page's JS calls the mixer through hmMixAudio.
target_link_libraries(hm_media PUBLIC ZLIB::ZLIB)
# ASYNCIFY lets the game's blocking loops (pacing sleeps, the result screen's wait, a held
# window) give the browser its turn without being rewritten; only functions that can reach a
# sleep are instrumented. The page (web/shell.html) loads the data, then calls main itself.
# The page's own waits (clock.cpp, files.cpp) are ASYNCIFY imports as emscripten_sleep is.
target_link_options(hm_media INTERFACE -sASYNCIFY -sASYNCIFY_IGNORE_INDIRECT=1 -sASYNCIFY_STACK_SIZE=65536
  "-sASYNCIFY_IMPORTS=['nextAnimationFrame','pageFileArrival']"
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sFORCE_FILESYSTEM=1 -sINVOKE_RUN=0
  -sEXIT_RUNTIME=1 -sENVIRONMENT=web
  "-sEXPORTED_RUNTIME_METHODS=['callMain','FS']" "-sEXPORTED_FUNCTIONS=['_main','_hmMixAudio']")
