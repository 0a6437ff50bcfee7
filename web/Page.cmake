# The page: build-web/index.html, index.js, index.wasm and index.data (the font), directly
# in the build folder; the site to serve is written from them (below).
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
  # Memory that cannot grow stops the game with "OOM", which the page tells the player,
  # rather than handing the game a null it was never written to expect.
  -sABORTING_MALLOC=1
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

# The site to publish, and nothing else: build-web/site/ (web/site.mjs), rewritten whole
# whenever the page or the site's own sources change.
find_program(PILLION_NODE_FOR_SITE NAMES node nodejs REQUIRED)
set(PILLION_SITE_STAMP ${CMAKE_BINARY_DIR}/site.stamp)
add_custom_command(
  OUTPUT ${PILLION_SITE_STAMP}
  COMMAND ${PILLION_NODE_FOR_SITE} ${CMAKE_SOURCE_DIR}/web/site.mjs ${CMAKE_BINARY_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${PILLION_SITE_STAMP}
  DEPENDS pillion ${CMAKE_SOURCE_DIR}/web/site.mjs ${CMAKE_SOURCE_DIR}/web/icons.mjs
          ${CMAKE_SOURCE_DIR}/web/sw.js
  COMMENT "Writing the site to publish into site/"
  VERBATIM)
add_custom_target(site ALL DEPENDS ${PILLION_SITE_STAMP})
