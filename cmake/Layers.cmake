# Which folders' headers each folder of the game may include, as DESIGN.md draws the layers:
# each layer uses only the layers below it, and a game subsystem reaches another only through
# the static instances the game defines. Every folder includes from the repository root
# ("platform/World.h"), so the compiler alone would let any folder include any header; the
# check below reads each folder's own includes instead. It runs when the build is configured
# (an upward include fails the configure) and again as a step of every build of the folder's
# library (an include added since fails the build).
#
# One row a folder: FOLDER followed by the folders it may include besides its own.
set(PILLION_LAYERS
  # engine
  "platform"
  # backends
  "platform/headless platform"
  "platform/physics platform"
  "client platform ui"
  # game
  "progress platform"
  "riding platform"
  "ui platform"
  "ads platform progress"
  "guide platform riding"
  "level platform progress ads"
  "frontend platform progress ads"
  "career platform progress ads level"
  "stunt platform progress ads level"
  "race platform progress ads level"
  # the kept rides and their ghosts, beside the modes: they reach the level controllers
  # through their static instances, and read the settings' key of the ghosts
  "ride platform progress ads level career stunt race riding frontend"
  # content
  "scenes platform progress ads level career stunt race frontend riding guide ride"
  # programs
  "app platform platform/headless platform/physics client progress ads level career stunt race frontend riding guide ride ui scenes"
)

set(PILLION_LAYER_CHECK ${CMAKE_CURRENT_LIST_DIR}/CheckLayer.cmake)

# pillion_check_layer(TARGET FOLDER): checks FOLDER's includes now, and before TARGET builds.
function(pillion_check_layer target folder)
  set(allowed "")
  foreach(row IN LISTS PILLION_LAYERS)
    string(REPLACE " " ";" row "${row}")
    list(POP_FRONT row name)
    if(name STREQUAL folder)
      set(allowed "${row}")
      set(found ON)
    endif()
  endforeach()
  if(NOT found)
    message(FATAL_ERROR "Layers: the folder ${folder} has no row in cmake/Layers.cmake")
  endif()
  string(REPLACE ";" "," allowed_arg "${allowed}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -DFOLDER=${folder}
                          -DALLOWED=${allowed_arg} -DALL_FOLDERS=${PILLION_LAYER_FOLDERS_ARG}
                          -P ${PILLION_LAYER_CHECK}
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Layers: ${folder} includes a header of a folder above it or beside it")
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.h
       ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  string(REPLACE "/" "_" stamp_name "${folder}")
  set(stamp ${CMAKE_BINARY_DIR}/layers/${stamp_name}.checked)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -DFOLDER=${folder} -DALLOWED=${allowed_arg}
            -DALL_FOLDERS=${PILLION_LAYER_FOLDERS_ARG} -P ${PILLION_LAYER_CHECK}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${sources} ${PILLION_LAYER_CHECK} ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    COMMENT "Checking the includes of ${folder}/ against its layer"
    VERBATIM)
  add_custom_target(layers_${stamp_name} DEPENDS ${stamp})
  add_dependencies(${target} layers_${stamp_name})
endfunction()

# Every folder with a row; an include of one of these from a folder that may not is refused.
set(folders "")
foreach(row IN LISTS PILLION_LAYERS)
  string(REPLACE " " ";" row "${row}")
  list(GET row 0 name)
  list(APPEND folders ${name})
endforeach()
string(REPLACE ";" "," PILLION_LAYER_FOLDERS_ARG "${folders}")
