# Installs into a scratch prefix, then builds the example caller against
# the installed libraries, the way another project would, and checks what
# it prints. Touches nothing outside the scratch folder.
#   cmake -DBUILD_DIR=... -DSCRATCH=... -DEXAMPLE=... -DCXX=... -DMODE=cmake|pkg-config
#         [-DGENERATOR=...] -P library_check.cmake
#   MODE=cmake:      find_package(tree-traversal) in the example's own project;
#   MODE=pkg-config: the compiler alone, given what pkg-config says, into a
#                    position-independent executable and a shared library.
cmake_minimum_required(VERSION 3.25)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "failed: ${command}\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

# The example's listing of an expression, through its standard input.
function(expect_listing program)
  file(WRITE "${SCRATCH}/input" "ab+c*\n")
  execute_process(COMMAND "${program}" INPUT_FILE "${SCRATCH}/input"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(expected " *  +  a  b  c \n")
  if(NOT rc EQUAL 0 OR NOT out STREQUAL expected OR NOT err STREQUAL "")
    message(FATAL_ERROR "${program} printed [${out}] and [${err}] with status ${rc}, "
      "not [${expected}]")
  endif()
endfunction()

file(REMOVE_RECURSE "${SCRATCH}")
set(prefix "${SCRATCH}/prefix")
run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}" --component dev)

if(MODE STREQUAL "cmake")
  # Only the scratch prefix may answer find_package.
  run(${CMAKE_COMMAND} -S "${EXAMPLE}" -B "${SCRATCH}/build" -G "${GENERATOR}"
    -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF
    -DCMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF)
  run(${CMAKE_COMMAND} --build "${SCRATCH}/build")
  expect_listing("${SCRATCH}/build/preorder")
elseif(MODE STREQUAL "pkg-config")
  find_program(PKG_CONFIG pkg-config)
  if(NOT PKG_CONFIG)
    message(FATAL_ERROR "pkg-config is missing: install pkgconf")
  endif()
  # Only the scratch prefix's pkgconfig folder is searched.
  file(GLOB_RECURSE pc "${prefix}/tree-traversal.pc")
  if(NOT pc)
    message(FATAL_ERROR "cmake --install put no tree-traversal.pc under ${prefix}")
  endif()
  get_filename_component(pc_dir "${pc}" DIRECTORY)
  set(ENV{PKG_CONFIG_LIBDIR} "${pc_dir}")
  set(ENV{PKG_CONFIG_PATH} "")
  run(${PKG_CONFIG} --cflags --libs tree-traversal)
  separate_arguments(flags UNIX_COMMAND "${out}")
  set(source "${EXAMPLE}/preorder.cpp")
  run(${CXX} -fPIE -pie "${source}" ${flags} -o "${SCRATCH}/preorder")
  expect_listing("${SCRATCH}/preorder")
  # A shared library links only position-independent code.
  run(${CXX} -fPIC -shared -Wl,--no-undefined "${source}" ${flags} -o "${SCRATCH}/libpreorder.so")
else()
  message(FATAL_ERROR "MODE is cmake or pkg-config, not '${MODE}'")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
