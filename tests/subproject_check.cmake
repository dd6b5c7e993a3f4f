# Takes a clean copy of this repository into a small consumer project, by
# FetchContent from a local path or by add_subdirectory, with GoogleTest
# hidden; builds and runs it. The copy must build its libraries and nothing
# else: no tests, programs, install rules or packages.
#   cmake -DSOURCE_DIR=... -DSCRATCH=... -DMODE=fetchcontent|subdirectory
#         -DCXX=... -DGENERATOR=... -P subproject_check.cmake
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/run.cmake)

file(REMOVE_RECURSE "${SCRATCH}")
# The sources as a clone has them: no build folders, no Git data.
set(copy "${SCRATCH}/tree-traversal")
file(COPY "${SOURCE_DIR}/" DESTINATION "${copy}"
  PATTERN ".git" EXCLUDE PATTERN "build" EXCLUDE PATTERN "out" EXCLUDE)

set(build "${SCRATCH}/build")
run(${CMAKE_COMMAND} -S "${SOURCE_DIR}/tests/consumer" -B "${build}" -G "${GENERATOR}"
  -DCMAKE_CXX_COMPILER=${CXX} -DMODE=${MODE} -DTREE_TRAVERSAL_SOURCE=${copy}
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON)
run(${CMAKE_COMMAND} --build "${build}")

execute_process(COMMAND "${build}/consumer" INPUT_FILE "${copy}/tests/expected/dot.worked-example.in"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(expected "(a+b)*c\n a  b  +  c  * \n")
if(NOT rc EQUAL 0 OR NOT out STREQUAL expected OR NOT err STREQUAL "")
  message(FATAL_ERROR "the consumer printed [${out}] and [${err}] with status ${rc}, "
    "not [${expected}]")
endif()

# Nothing but the libraries: no program, test or package among what the
# build made, and nothing that an install of the consumer would put
# anywhere.
foreach(unwanted tree-traversal tree-walk stack_test tree_test program_test CPackConfig.cmake
    CTestTestfile.cmake)
  file(GLOB_RECURSE found "${build}/${unwanted}" "${build}/*/${unwanted}")
  # The link by which the build sees the public headers as tree-traversal/.
  list(FILTER found EXCLUDE REGEX "/include/tree-traversal$")
  if(found)
    message(FATAL_ERROR "taken in as a part, the project made [${found}]")
  endif()
endforeach()
file(GLOB_RECURSE libraries "${build}/*.a")
if(NOT libraries MATCHES "libtree-traversal\\.a" OR NOT libraries MATCHES "libtree-traversal-tree\\.a")
  message(FATAL_ERROR "the libraries were not built: [${libraries}]")
endif()
run(${CMAKE_COMMAND} --install "${build}" --prefix "${SCRATCH}/prefix")
file(GLOB_RECURSE installed "${SCRATCH}/prefix/*")
if(installed)
  message(FATAL_ERROR "installing the consumer installed [${installed}]")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
