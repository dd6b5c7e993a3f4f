# The programs as the Debian packages build them, with Debian's hardening
# flags: each position-independent, bound at start-up with its relocations
# read-only, with the stack protector, and tree-walk with fortified calls,
# read from their ELF, so that losing a flag fails here and not only in the
# package checks.
#   cmake -DSOURCE_DIR=... -DSCRATCH=... -DCXX=... -DGENERATOR=... -DREADELF=...
#         -P hardening_check.cmake
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/run.cmake)

file(REMOVE_RECURSE "${SCRATCH}")
run(${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${SCRATCH}" -G "${GENERATOR}"
  -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=Release -DTREE_TRAVERSAL_DEBIAN=ON
  -DTREE_TRAVERSAL_BUILD_TESTS=OFF -DTREE_TRAVERSAL_INSTALL=OFF -DTREE_TRAVERSAL_PACKAGE=OFF)
run(${CMAKE_COMMAND} --build "${SCRATCH}" --target tree-traversal tree-walk)

foreach(program tree-traversal tree-walk)
  set(elf "${SCRATCH}/${program}")
  run(${READELF} --file-header --wide "${elf}")
  if(NOT out MATCHES "Type: +DYN")
    message(FATAL_ERROR "${program} is not position-independent:\n${out}")
  endif()
  run(${READELF} --dynamic --wide "${elf}")
  if(NOT out MATCHES "\\(FLAGS\\)[^\n]*BIND_NOW" AND NOT out MATCHES "\\(FLAGS_1\\)[^\n]*NOW")
    message(FATAL_ERROR "${program} is not bound at start-up:\n${out}")
  endif()
  run(${READELF} --program-headers --wide "${elf}")
  if(NOT out MATCHES "GNU_RELRO")
    message(FATAL_ERROR "${program} has no read-only relocations:\n${out}")
  endif()
  run(${READELF} --dyn-syms --wide "${elf}")
  if(NOT out MATCHES "__stack_chk_fail")
    message(FATAL_ERROR "${program} is built without the stack protector")
  endif()
  set(symbols_${program} "${out}")
endforeach()
# tree-traversal's two calls that glibc could check, its read and the
# copies behind an error's text, are into buffers whose size the compiler
# proves or cannot know, so only tree-walk has fortified calls to show.
if(NOT symbols_tree-walk MATCHES "__[a-z]+_chk@")
  message(FATAL_ERROR "tree-walk has no fortified calls:\n${symbols_tree-walk}")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
