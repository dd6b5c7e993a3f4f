# The walks' file compiled as the library (TREE_TRAVERSAL_NO_MAIN) and as
# the program (TREE_TRAVERSAL_MAIN_ONLY) at once would be nothing at all:
# the compiler must refuse it, and say why.
#   cmake -DCXX=... -DSOURCE_DIR=... -DINCLUDE=... -P main_macros_check.cmake
cmake_minimum_required(VERSION 3.25)

execute_process(
  COMMAND ${CXX} -std=c++17 -fsyntax-only -DTREE_TRAVERSAL_NO_MAIN -DTREE_TRAVERSAL_MAIN_ONLY
    -I${SOURCE_DIR} -I${INCLUDE} ${SOURCE_DIR}/tree-traversal/tree-traversal.cpp
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "both macros together compiled")
endif()
if(NOT err MATCHES "TREE_TRAVERSAL_NO_MAIN and TREE_TRAVERSAL_MAIN_ONLY together")
  message(FATAL_ERROR "the compiler refused both macros without saying why:\n${err}")
endif()
