# Graphviz's dot reads every graph that the dot example is expected to
# print. Where Graphviz is not installed, says that the check was skipped.
#   cmake -DEXPECTED=... -P graphviz_check.cmake
cmake_minimum_required(VERSION 3.25)

find_program(DOT dot)
if(NOT DOT)
  message("SKIPPED: Graphviz's dot is not installed (Debian's package graphviz)")
  return()
endif()
file(GLOB graphs "${EXPECTED}/dot.*.in")
foreach(input IN LISTS graphs)
  string(REGEX REPLACE "\\.in$" "" graph "${input}")
  execute_process(COMMAND ${DOT} -Tsvg "${graph}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE svg ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT err STREQUAL "" OR NOT svg MATCHES "<svg")
    message(FATAL_ERROR "dot refuses ${graph} (status ${rc}):\n${err}")
  endif()
endforeach()
