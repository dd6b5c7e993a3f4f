# Builds with the flags that Debian builds its packages with, as
# dpkg-buildflags gives them, all of its hardening included: the stack
# protector, fortified C library calls, read-only relocations and binding
# at start-up. The build type's own optimisation comes after them.
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT DPKG_BUILDFLAGS)
  message(FATAL_ERROR "TREE_TRAVERSAL_DEBIAN needs dpkg-buildflags: install dpkg-dev")
endif()
foreach(kind CPPFLAGS CXXFLAGS CFLAGS LDFLAGS)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
      ${DPKG_BUILDFLAGS} --get ${kind}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE debian_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
string(JOIN " " CMAKE_CXX_FLAGS ${debian_CPPFLAGS} ${debian_CXXFLAGS} ${CMAKE_CXX_FLAGS})
string(JOIN " " CMAKE_C_FLAGS ${debian_CPPFLAGS} ${debian_CFLAGS} ${CMAKE_C_FLAGS})
foreach(kind EXE SHARED MODULE)
  string(JOIN " " CMAKE_${kind}_LINKER_FLAGS ${debian_LDFLAGS} ${CMAKE_${kind}_LINKER_FLAGS})
endforeach()
message(STATUS "tree-traversal: Debian's build flags: ${CMAKE_CXX_FLAGS} | ${CMAKE_EXE_LINKER_FLAGS}")
