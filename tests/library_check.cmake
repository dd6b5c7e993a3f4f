# Installs into a scratch prefix, then builds the example callers against
# the installed libraries, the way another project would, and checks what
# they print, byte for byte. Touches nothing outside the scratch folder.
#   cmake -DBUILD_DIR=... -DSCRATCH=... -DEXAMPLES=... -DEXPECTED=... -DCXX=...
#         -DMODE=cmake|pkg-config [-DGENERATOR=...] -P library_check.cmake
#   MODE=cmake:      find_package(tree-traversal) in each example's own
#                    project;
#   MODE=pkg-config: the compiler alone, given what pkg-config says, into
#                    position-independent executables and a shared library.
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/run.cmake)

file(REMOVE_RECURSE "${SCRATCH}")
set(prefix "${SCRATCH}/prefix")
include(${CMAKE_CURRENT_LIST_DIR}/example_builds.cmake)
run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}" --component dev)

if(MODE STREQUAL "cmake")
  foreach(example IN LISTS examples)
    # Only the scratch prefix may answer find_package.
    set(build "${SCRATCH}/build-${example}")
    run(${CMAKE_COMMAND} -S "${EXAMPLES}/${example}" -B "${build}" -G "${GENERATOR}"
      -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${prefix}
      -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF
      -DCMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF)
    run(${CMAKE_COMMAND} --build "${build}")
    expect_output(${example} "${build}/${${example}_program}")
  endforeach()
  # The package is this version, and takes requests for any 2.x.
  foreach(request_found IN ITEMS "2.0;yes" "2.0.0;yes" "2;yes" "1.0;no" "3.0;no")
    list(GET request_found 0 request)
    list(GET request_found 1 expected)
    set(project "${SCRATCH}/version-${request}")
    file(WRITE "${project}/CMakeLists.txt"
      "cmake_minimum_required(VERSION 3.25)\n"
      "project(version LANGUAGES CXX)\n"
      "find_package(tree-traversal ${request} CONFIG)\n"
      "if(tree-traversal_FOUND)\n  message(STATUS \"found: yes\")\n"
      "else()\n  message(STATUS \"found: no\")\nendif()\n")
    run(${CMAKE_COMMAND} -S "${project}" -B "${project}/build" -G "${GENERATOR}"
      -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${prefix}
      -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF
      -DCMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF)
    if(NOT out MATCHES "found: ${expected}\n")
      message(FATAL_ERROR "find_package(tree-traversal ${request}) did not give found: "
        "${expected}:\n${out}")
    endif()
  endforeach()
elseif(MODE STREQUAL "pkg-config")
  # Only the scratch prefix's pkgconfig folder is searched.
  file(GLOB_RECURSE pc "${prefix}/tree-traversal.pc")
  if(NOT pc)
    message(FATAL_ERROR "cmake --install put no tree-traversal.pc under ${prefix}")
  endif()
  get_filename_component(pc_dir "${pc}" DIRECTORY)
  build_with_pkg_config("${pc_dir}" "${SCRATCH}")
else()
  message(FATAL_ERROR "MODE is cmake or pkg-config, not '${MODE}'")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
