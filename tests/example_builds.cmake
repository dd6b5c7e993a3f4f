# The example callers, and how the checks build them against an installed
# tree-traversal: expect_output checks what one prints, and
# build_with_pkg_config(pc_dir out_dir), with the flags that pkg-config
# gives from the tree-traversal.pc in pc_dir alone, builds each example
# into a position-independent executable and checks it, links it into a
# shared library too, and links a shared library of the walks alone with
# -Wl,--no-undefined, which holds only where the libraries come in the
# order that a static link needs. Uses EXAMPLES, EXPECTED and CXX, and
# run() from run.cmake.
find_program(PKG_CONFIG pkg-config)
if(NOT PKG_CONFIG)
  message(FATAL_ERROR "pkg-config is missing: install pkgconf")
endif()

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

set(tree_traversal_walks_only ${CMAKE_CURRENT_LIST_DIR}/consumer/walks_only.cpp)

function(build_with_pkg_config pc_dir out_dir)
  set(ENV{PKG_CONFIG_LIBDIR} "${pc_dir}")
  set(ENV{PKG_CONFIG_PATH} "")
  run(${PKG_CONFIG} --cflags --libs tree-traversal)
  separate_arguments(flags UNIX_COMMAND "${out}")
  file(MAKE_DIRECTORY "${out_dir}")
  foreach(example IN LISTS examples)
    file(GLOB source "${EXAMPLES}/${example}/*.cpp")
    run(${CXX} -fPIE -pie ${source} ${flags} -o "${out_dir}/${${example}_program}")
    expect_output(${example} "${out_dir}/${${example}_program}")
    # A shared library links only position-independent code.
    run(${CXX} -fPIC -shared -Wl,--no-undefined ${source} ${flags}
      -o "${out_dir}/lib${example}.so")
  endforeach()
  run(${CXX} -fPIC -shared -Wl,--no-undefined ${tree_traversal_walks_only} ${flags}
    -o "${out_dir}/libwalks-only.so")
endfunction()
