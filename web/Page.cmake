# The page: build-web/index.html, index.js, index.wasm and index.data (the font), directly
# in the build folder.
set(PILLION_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
set_target_properties(pillion PROPERTIES OUTPUT_NAME index SUFFIX .html
  LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/shell.html;${CMAKE_SOURCE_DIR}/web/page.js;${CMAKE_SOURCE_DIR}/web/library.js")
target_link_options(pillion PRIVATE
  --shell-file ${CMAKE_SOURCE_DIR}/web/shell.html
  --pre-js ${CMAKE_SOURCE_DIR}/web/page.js
  --js-library ${CMAKE_SOURCE_DIR}/web/library.js
  --preload-file ${PILLION_FONT}@${PILLION_FONT}
  -lidbfs.js
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=64MB
  -sMINIFY_HTML=0
  -sEXPORTED_RUNTIME_METHODS=FS,UTF8ToString,stringToUTF8,lengthBytesUTF8
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  -sMIN_WEBGL_VERSION=2
  -sMAX_WEBGL_VERSION=2
  # The objects are compiled at -O3; the link's whole-module pass at -O2 takes about half
  # the time of -O3 (10 s rather than 17 to 22 on two cores) for a module no bigger and a
  # frame that costs the page about 3 ms of CPU either way.
  -O2)
