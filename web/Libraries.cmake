# The browser build (Emscripten): Bullet and SDL2 come from folders that scripts/web builds
# from the distribution's source packages; WebGL 2 stands in for OpenGL ES 3. The tests and
# benchmarks are native programs, so this build has none.
set(PILLION_TESTS OFF CACHE BOOL "Build the tests" FORCE)
set(PILLION_BENCH OFF CACHE BOOL "Build the benchmarks" FORCE)
# Its libc++ has coroutines only under <experimental/coroutine> (platform/Coroutine.h), which
# this clang marks as going away.
add_compile_options(-Wno-deprecated-experimental-coroutine)
set(PILLION_WEB_BULLET "" CACHE PATH "Bullet built for the browser (include/bullet, lib/)")
set(PILLION_WEB_SDL2 "" CACHE PATH "SDL2 built for the browser (include/SDL2, lib/)")
foreach(f ${PILLION_WEB_BULLET}/lib/libBulletDynamics.a ${PILLION_WEB_SDL2}/lib/libSDL2.a)
  if(NOT EXISTS ${f})
    message(FATAL_ERROR "Pillion: ${f} is missing; scripts/web builds the browser libraries")
  endif()
endforeach()

# What platform/ would find with find_package(Bullet).
set(BULLET_INCLUDE_DIRS ${PILLION_WEB_BULLET}/include/bullet)
set(BULLET_LIBRARIES ${PILLION_WEB_BULLET}/lib/libBulletDynamics.a
                     ${PILLION_WEB_BULLET}/lib/libBulletCollision.a
                     ${PILLION_WEB_BULLET}/lib/libLinearMath.a)

# The same targets the window client links natively.
add_library(PkgConfig::SDL2 INTERFACE IMPORTED GLOBAL)
set_target_properties(PkgConfig::SDL2 PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${PILLION_WEB_SDL2}/include/SDL2
  INTERFACE_LINK_LIBRARIES ${PILLION_WEB_SDL2}/lib/libSDL2.a)
# stb_truetype is the distribution's header; only its own folder is copied in, so the
# browser build never sees the rest of the native include tree.
file(COPY /usr/include/stb/stb_truetype.h DESTINATION ${CMAKE_BINARY_DIR}/web-include/stb)
include_directories(SYSTEM ${CMAKE_BINARY_DIR}/web-include)
add_library(PkgConfig::GLES INTERFACE IMPORTED GLOBAL)
set_target_properties(PkgConfig::GLES PROPERTIES
  INTERFACE_LINK_OPTIONS "-sMIN_WEBGL_VERSION=2;-sMAX_WEBGL_VERSION=2")
set(SDL2_FOUND ON)
set(GLES_FOUND ON)
