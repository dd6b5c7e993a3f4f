# The folders are the layers of the house, from the bottom up, and every
# include of the project's own files goes down or stays on its layer:
#   util/                  the linked stack and queue
#   tree-traversal/*.h     the libraries' public headers
#   programs/              the programs' own parts: the pool, the buffers
#   lib/*.h                the libraries' internal headers
#   tree-traversal/*.cpp,  the libraries' sources (the seed's two files
#     lib/*.cpp            hold the tree and the walks)
#   learn/                 the learners' parts: readers, views, figures,
#                          traces, grader, diagnosis, what front ends say
#   tree-walk/             tree-walk
#   web/                   the page's glue
# Prints each file's floor, 1 for a file that includes none of the others
# and one more than the highest that it includes, and fails on an include
# that runs back up, or of a file that is not there.
#   cmake -DSOURCE_DIR=... -P layers_check.cmake
cmake_minimum_required(VERSION 3.25)

function(layer_of file result)
  if(file MATCHES "^util/")
    set(layer 0)
  elseif(file MATCHES "^tree-traversal/[^/]*\\.h$")
    set(layer 1)
  elseif(file MATCHES "^programs/")
    set(layer 2)
  elseif(file MATCHES "^lib/[^/]*\\.h$")
    set(layer 3)
  elseif(file MATCHES "^(tree-traversal|lib)/[^/]*\\.cpp$")
    set(layer 4)
  elseif(file MATCHES "^learn/")
    set(layer 5)
  elseif(file MATCHES "^tree-walk/")
    set(layer 6)
  elseif(file MATCHES "^web/")
    set(layer 7)
  else()
    message(FATAL_ERROR "${file} is in no layer")
  endif()
  set(${result} ${layer} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}"
  "${SOURCE_DIR}/util/*" "${SOURCE_DIR}/tree-traversal/*" "${SOURCE_DIR}/programs/*"
  "${SOURCE_DIR}/lib/*" "${SOURCE_DIR}/learn/*" "${SOURCE_DIR}/tree-walk/*"
  "${SOURCE_DIR}/web/*.cpp" "${SOURCE_DIR}/web/*.h")
list(FILTER files INCLUDE REGEX "\\.(h|cpp)$")
list(SORT files)

set(faults "")
foreach(file IN LISTS files)
  layer_of(${file} layer)
  file(STRINGS "${SOURCE_DIR}/${file}" lines REGEX "^#include \"")
  set(deps_${file} "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^#include \"([^\"]*)\".*" "\\1" included "${line}")
    # The configured version header stands beside the public ones.
    if(included STREQUAL "tree-traversal/version.h")
      continue()
    endif()
    if(NOT EXISTS "${SOURCE_DIR}/${included}")
      string(APPEND faults "${file} includes ${included}, which is not there\n")
      continue()
    endif()
    layer_of(${included} to)
    if(to GREATER layer)
      string(APPEND faults "${file} (layer ${layer}) includes ${included} (layer ${to})\n")
    endif()
    list(APPEND deps_${file} ${included})
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "includes that run back up:\n${faults}")
endif()

# Floors by relaxation: as many rounds as there are files settle every
# path, and one more that changes anything is a cycle.
foreach(file IN LISTS files)
  set(floor_${file} 1)
endforeach()
list(LENGTH files count)
foreach(round RANGE ${count})
  set(changed OFF)
  foreach(file IN LISTS files)
    foreach(dep IN LISTS deps_${file})
      math(EXPR above "${floor_${dep}} + 1")
      if(above GREATER floor_${file})
        set(floor_${file} ${above})
        set(changed ON)
      endif()
    endforeach()
  endforeach()
  if(NOT changed)
    break()
  endif()
endforeach()
if(changed)
  message(FATAL_ERROR "the includes make a cycle")
endif()

set(highest 0)
foreach(file IN LISTS files)
  message(STATUS "floor ${floor_${file}}: ${file}")
  if(floor_${file} GREATER highest)
    set(highest ${floor_${file}})
  endif()
endforeach()
message(STATUS "${count} files on ${highest} floors, no include back up")
