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

# What a program prints for each expression in EXPECTED/<example>.*.in must
# be the file beside it of the same name, without .in.
function(expect_output example program)
  file(GLOB inputs "${EXPECTED}/${example}.*.in")
  if(NOT inputs)
    message(FATAL_ERROR "no inputs for ${example} in ${EXPECTED}")
  endif()
  foreach(input IN LISTS inputs)
    string(REGEX REPLACE "\\.in$" "" expected_file "${input}")
    file(READ "${expected_file}" expected)
    execute_process(COMMAND "${program}" INPUT_FILE "${input}"
      RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0 OR NOT out STREQUAL expected OR NOT err STREQUAL "")
      message(FATAL_ERROR "${program} < ${input} printed [${out}] and [${err}] with status "
        "${rc}, not [${expected}]")
    endif()
  endforeach()
endfunction()

# Each example: its folder, the program it builds, its source.
set(examples preorder dot)
set(preorder_program preorder)
set(dot_program tree-dot)

file(REMOVE_RECURSE "${SCRATCH}")
set(prefix "${SCRATCH}/prefix")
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
  foreach(example IN LISTS examples)
    file(GLOB source "${EXAMPLES}/${example}/*.cpp")
    run(${CXX} -fPIE -pie ${source} ${flags} -o "${SCRATCH}/${${example}_program}")
    expect_output(${example} "${SCRATCH}/${${example}_program}")
    # A shared library links only position-independent code.
    run(${CXX} -fPIC -shared -Wl,--no-undefined ${source} ${flags}
      -o "${SCRATCH}/lib${example}.so")
  endforeach()
else()
  message(FATAL_ERROR "MODE is cmake or pkg-config, not '${MODE}'")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
