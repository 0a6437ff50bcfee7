# cmake -DROOT=DIR -DFOLDER=F -DALLOWED=a,b -DALL_FOLDERS=x,y,z -P CheckLayer.cmake
# Fails, naming file, line and header, when a source under ROOT/FOLDER includes a header of a
# layered folder that is neither FOLDER itself nor one of ALLOWED. A folder nested in another
# (platform/physics in platform) counts as a folder of its own.
string(REPLACE "," ";" allowed "${ALLOWED}")
string(REPLACE "," ";" all_folders "${ALL_FOLDERS}")
list(APPEND allowed ${FOLDER})

# The folder an included path belongs to: the longest layered folder it starts with.
function(owner_of path out)
  set(best "")
  foreach(candidate IN LISTS all_folders)
    string(LENGTH "${candidate}" length)
    string(LENGTH "${best}" best_length)
    string(FIND "${path}" "${candidate}/" at)
    if(at EQUAL 0 AND length GREATER best_length)
      set(best ${candidate})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources ${ROOT}/${FOLDER}/*.h ${ROOT}/${FOLDER}/*.cpp)
set(faults 0)
foreach(source IN LISTS sources)
  file(RELATIVE_PATH relative ${ROOT} ${source})
  # A source in a nested layered folder is that folder's to check.
  owner_of("${relative}" home)
  if(NOT home STREQUAL FOLDER)
    continue()
  endif()
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
    owner_of("${header}" owner)
    if(owner STREQUAL "")
      continue()  # a header beside the source, or not one of the layered folders
    endif()
    list(FIND allowed ${owner} index)
    if(index EQUAL -1)
      # A plain line (an error message would be wrapped): file, header, and whose it is.
      message("${relative}: includes \"${header}\" (${owner}/), which ${FOLDER}/ may not use")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()
if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) across a layer in ${FOLDER}/ (rows in cmake/Layers.cmake)")
endif()
