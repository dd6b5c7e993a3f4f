# A project that takes the libraries' sources in compiles each with the
# compiler's defaults, the sources' folder and the public headers alone:
# no flag of this project's. The pool's rule binds the programs: the pool
# itself refuses a build without the alignment it gives, and says why.
#   cmake -DCXX=... -DSOURCE_DIR=... -DINCLUDE=... -DGENERATED=... -P vendored_check.cmake
cmake_minimum_required(VERSION 3.25)

file(GLOB sources "${SOURCE_DIR}/tree-traversal/*.cpp" "${SOURCE_DIR}/lib/*.cpp"
  "${SOURCE_DIR}/learn/*.cpp")
set(flags -std=c++17 -fsyntax-only -I${SOURCE_DIR} -I${INCLUDE} -I${GENERATED})
foreach(source IN LISTS sources)
  execute_process(COMMAND ${CXX} ${flags} ${source}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${source} does not compile with the defaults:\n${err}")
  endif()
endforeach()

execute_process(COMMAND ${CXX} ${flags} ${SOURCE_DIR}/programs/heap.cpp
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "the pool compiled without the alignment that it gives")
endif()
if(NOT err MATCHES "-fnew-alignment=8")
  message(FATAL_ERROR "the pool refused the defaults without saying why:\n${err}")
endif()
