# Installs into a scratch prefix and packages into a scratch directory,
# touching nothing system-wide, then checks what each one holds.
#   cmake -DBUILD_DIR=... -DSCRATCH=... -P install_check.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${SCRATCH}")

# cmake --install under a chosen prefix.
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${SCRATCH}/prefix"
  RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()
foreach(file bin/tree-traversal share/man/man1/tree-traversal.1)
  if(NOT EXISTS "${SCRATCH}/prefix/${file}")
    message(FATAL_ERROR "cmake --install left out ${file}")
  endif()
endforeach()

# The Debian package: the program, the manual page and the directories they
# sit in, nothing else, and the fields a package must have.
execute_process(COMMAND cpack -G DEB --config "${BUILD_DIR}/CPackConfig.cmake"
  -B "${SCRATCH}/package" RESULT_VARIABLE rc OUTPUT_QUIET)
file(GLOB debs "${SCRATCH}/package/*.deb")
list(LENGTH debs count)
if(NOT rc EQUAL 0 OR NOT count EQUAL 1)
  message(FATAL_ERROR "cpack failed or made ${count} packages")
endif()
execute_process(COMMAND dpkg-deb --contents ${debs} OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dpkg-deb cannot read the package")
endif()
string(REGEX MATCHALL "\\./[^\n]*[^/\n]\n" files "${listing}")
string(REPLACE "\n" "" files "${files}")
list(SORT files)
set(expected ./usr/bin/tree-traversal ./usr/share/man/man1/tree-traversal.1)
if(NOT files STREQUAL expected)
  message(FATAL_ERROR "the package holds [${files}], not [${expected}]")
endif()
foreach(field Package Maintainer Description)
  execute_process(COMMAND dpkg-deb --field ${debs} ${field} OUTPUT_VARIABLE value)
  string(STRIP "${value}" value)
  if(value STREQUAL "")
    message(FATAL_ERROR "the package has no ${field} field")
  endif()
endforeach()
file(REMOVE_RECURSE "${SCRATCH}")
