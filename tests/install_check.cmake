# Installs into a scratch prefix and packages into a scratch directory,
# touching nothing system-wide, then checks what each one holds.
#   cmake -DBUILD_DIR=... -DSCRATCH=... -DLIBDIR=lib [-DMIMALLOC=ON] -P install_check.cmake
cmake_minimum_required(VERSION 3.25)

# CPack needs these to write a package with the fields it must have; without
# dpkg-shlibdeps it would quietly leave out Depends.
set(package_of_file file)
set(package_of_dpkg-deb dpkg)
set(package_of_dpkg-shlibdeps dpkg-dev)
foreach(tool file dpkg-deb dpkg-shlibdeps)
  find_program(found_${tool} ${tool})
  if(NOT found_${tool})
    message(FATAL_ERROR "${tool} is missing: install ${package_of_${tool}}")
  endif()
endforeach()

file(REMOVE_RECURSE "${SCRATCH}")

# cmake --install under a chosen prefix: everything of both packages.
set(program_files bin/tree-traversal share/man/man1/tree-traversal.1)
set(dev_files
  include/tree-traversal/tree-traversal.h
  include/tree-traversal/tree.h
  ${LIBDIR}/cmake/tree-traversal/tree-traversal-config-version.cmake
  ${LIBDIR}/cmake/tree-traversal/tree-traversal-config.cmake
  ${LIBDIR}/cmake/tree-traversal/tree-traversal-targets-*.cmake
  ${LIBDIR}/cmake/tree-traversal/tree-traversal-targets.cmake
  ${LIBDIR}/libtree-traversal-tree.a
  ${LIBDIR}/libtree-traversal.a
  ${LIBDIR}/pkgconfig/tree-traversal.pc)
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${SCRATCH}/prefix"
  RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()
foreach(file IN LISTS program_files dev_files)
  file(GLOB found "${SCRATCH}/prefix/${file}")
  if(NOT found)
    message(FATAL_ERROR "cmake --install left out ${file}")
  endif()
endforeach()

# The Debian packages: each holds its own files and the directories they sit
# in, nothing else, and the fields a package must have.
execute_process(COMMAND cpack -G DEB --config "${BUILD_DIR}/CPackConfig.cmake"
  -B "${SCRATCH}/package" RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cpack failed:\n${log}")
endif()

function(field deb name out)
  execute_process(COMMAND dpkg-deb --field ${deb} ${name} OUTPUT_VARIABLE value)
  string(STRIP "${value}" value)
  if(value STREQUAL "")
    message(FATAL_ERROR "${deb} has no ${name} field")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

function(check_package name expected_files expected_depends)
  file(GLOB deb "${SCRATCH}/package/${name}_*.deb")
  list(LENGTH deb count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "cpack made ${count} packages named ${name}")
  endif()
  execute_process(COMMAND dpkg-deb --contents ${deb} OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "dpkg-deb cannot read ${deb}")
  endif()
  string(REGEX MATCHALL "\\./[^\n]*[^/\n]\n" files "${listing}")
  string(REPLACE "\n" "" files "${files}")
  set(held "${files}")
  # Every expected file once, by pattern, and nothing left over.
  foreach(file IN LISTS expected_files)
    string(REPLACE "*" "[^/]*" pattern "^\\./usr/${file}$")
    set(matches "${files}")
    list(FILTER matches INCLUDE REGEX "${pattern}")
    list(LENGTH matches count)
    if(NOT count EQUAL 1)
      message(FATAL_ERROR "${name} holds [${held}]: ${count} files match ${file}")
    endif()
    list(REMOVE_ITEM files ${matches})
  endforeach()
  if(NOT files STREQUAL "")
    message(FATAL_ERROR "${name} holds [${files}] besides [${expected_files}]")
  endif()
  field(${deb} Package package)
  if(NOT package STREQUAL name)
    message(FATAL_ERROR "${deb} says it is ${package}")
  endif()
  field(${deb} Maintainer maintainer)
  field(${deb} Description description)
  field(${deb} Depends depends)
  foreach(needed IN LISTS expected_depends)
    if(NOT depends MATCHES "(^|, )${needed}( |,|$)")
      message(FATAL_ERROR "${name} depends on [${depends}], without ${needed}")
    endif()
  endforeach()
endfunction()

set(program_depends libc6 libstdc\\+\\+6)
if(MIMALLOC)
  list(APPEND program_depends libmimalloc2.0)
endif()
check_package(tree-traversal "${program_files}" "${program_depends}")
check_package(tree-traversal-dev "${dev_files}" "libstdc\\+\\+-[0-9]+-dev")
file(REMOVE_RECURSE "${SCRATCH}")
