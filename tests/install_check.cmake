# Installs a build into a scratch prefix, and makes the Debian packages from
# a build of their own in a scratch folder, as the package preset makes
# them; touches nothing system-wide. Then checks what each one holds, file
# by file and field by field.
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DSCRATCH=... -DLIBDIR=lib
#         -DVERSION=... -DGENERATOR=... -DEXAMPLES=... -DEXPECTED=... -DCXX=...
#         -P install_check.cmake
cmake_minimum_required(VERSION 3.25)

# CPack needs these to write a package with the fields it must have; without
# dpkg-shlibdeps it would quietly leave out Depends.
set(package_of_file file)
set(package_of_dpkg-deb dpkg)
set(package_of_dpkg-shlibdeps dpkg-dev)
set(package_of_dpkg-architecture dpkg-dev)
set(package_of_dpkg-buildflags dpkg-dev)
set(package_of_gzip gzip)
foreach(tool file dpkg-deb dpkg-shlibdeps dpkg-architecture dpkg-buildflags gzip)
  find_program(found_${tool} ${tool})
  if(NOT found_${tool})
    message(FATAL_ERROR "${tool} is missing: install ${package_of_${tool}}")
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/run.cmake)

# Everything of both parts, under a prefix whose libraries are in libdir.
function(files_of libdir program dev)
  set(${program}
    bin/tree-traversal
    bin/tree-walk
    share/bash-completion/completions/tree-walk
    share/man/man1/tree-traversal.1.gz
    share/man/man1/tree-walk.1.gz
    share/doc/tree-traversal/changelog.gz
    share/doc/tree-traversal/copyright
    PARENT_SCOPE)
  set(${dev}
    include/tree-traversal/arena.h
    include/tree-traversal/diagnosis.h
    include/tree-traversal/errors.h
    include/tree-traversal/exercises.h
    include/tree-traversal/figures.h
    include/tree-traversal/front_end.h
    include/tree-traversal/grader.h
    include/tree-traversal/kinds.h
    include/tree-traversal/lines.h
    include/tree-traversal/quoting.h
    include/tree-traversal/readers.h
    include/tree-traversal/report.h
    include/tree-traversal/trace.h
    include/tree-traversal/values.h
    include/tree-traversal/tokens.h
    include/tree-traversal/tree-traversal.h
    include/tree-traversal/tree.h
    include/tree-traversal/version.h
    include/tree-traversal/views.h
    include/tree-traversal/worksheet.h
    share/doc/tree-traversal-dev/changelog.gz
    share/doc/tree-traversal-dev/copyright
    ${libdir}/cmake/tree-traversal/tree-traversal-config-version.cmake
    ${libdir}/cmake/tree-traversal/tree-traversal-config.cmake
    ${libdir}/cmake/tree-traversal/tree-traversal-targets-*.cmake
    ${libdir}/cmake/tree-traversal/tree-traversal-targets.cmake
    ${libdir}/libtree-traversal-tree.a
    ${libdir}/libtree-traversal.a
    ${libdir}/pkgconfig/tree-traversal.pc
    PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${SCRATCH}")

# The Python module, where the build makes it, in the folder that
# Debian's Python reads under the prefix.
function(python_files_of folder out)
  set(${out}
    ${folder}/tree_traversal/__init__.py
    ${folder}/tree_traversal/_core.cpython-*.so
    ${folder}/tree_traversal/_core.pyi
    ${folder}/tree_traversal/_player.py
    ${folder}/tree_traversal/py.typed
    share/doc/python3-tree-traversal/changelog.gz
    share/doc/python3-tree-traversal/copyright
    PARENT_SCOPE)
endfunction()
set(python_files "")
if(PYTHON)
  python_files_of("lib/python3.*/dist-packages" python_files)
endif()

# cmake --install under a chosen prefix, in the layout of GNUInstallDirs.
files_of(${LIBDIR} program_files dev_files)
run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${SCRATCH}/prefix")
foreach(file IN LISTS program_files dev_files python_files)
  file(GLOB found "${SCRATCH}/prefix/${file}")
  if(NOT found)
    message(FATAL_ERROR "cmake --install left out ${file}")
  endif()
endforeach()

# The manual page and the changelog are the sources, compressed.
function(expect_gzip_of gz source)
  file(MAKE_DIRECTORY "${SCRATCH}/gunzip")
  get_filename_component(name "${gz}" NAME_WE)
  execute_process(COMMAND ${found_gzip} -dc "${gz}" OUTPUT_FILE "${SCRATCH}/gunzip/${name}"
    RESULT_VARIABLE rc)
  file(READ "${SCRATCH}/gunzip/${name}" text)
  file(READ "${source}" expected)
  if(NOT rc EQUAL 0 OR NOT text STREQUAL expected)
    message(FATAL_ERROR "${gz} is not ${source} compressed")
  endif()
endfunction()

# The packages come from a build of the package preset's own, into the
# multiarch library folder.
set(build "${SCRATCH}/package-build")
run(${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${build}" --preset package -G "${GENERATOR}")
run(${CMAKE_COMMAND} --build "${build}")
run(cpack --config "${build}/CPackConfig.cmake" -B "${SCRATCH}/package")
run(${found_dpkg-architecture} -qDEB_HOST_MULTIARCH)
string(STRIP "${out}" multiarch)
files_of(lib/${multiarch} program_files dev_files)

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
  field(${deb} Version version)
  if(NOT version STREQUAL VERSION)
    message(FATAL_ERROR "${deb} is version ${version}, not ${VERSION}")
  endif()
  field(${deb} Maintainer maintainer)
  field(${deb} Section section)
  # A summary line, then a description wrapped within Debian's 80 columns.
  field(${deb} Description description)
  string(REPLACE "\n" ";" lines "${description}")
  list(LENGTH lines count)
  if(count LESS 2)
    message(FATAL_ERROR "${name} has a summary and no extended description")
  endif()
  foreach(line IN LISTS lines)
    string(LENGTH "${line}" length)
    if(length GREATER 80)
      message(FATAL_ERROR "${name}'s description has a line of ${length} columns: ${line}")
    endif()
  endforeach()
  field(${deb} Depends depends)
  foreach(needed IN LISTS expected_depends)
    if(NOT depends MATCHES "(^|, )${needed}( |,|$)")
      message(FATAL_ERROR "${name} depends on [${depends}], without ${needed}")
    endif()
  endforeach()

  # The copyright file and the changelog, whose entry is this version's.
  set(unpacked "${SCRATCH}/unpacked/${name}")
  file(MAKE_DIRECTORY "${unpacked}")
  run(dpkg-deb --extract ${deb} "${unpacked}")
  set(doc "${unpacked}/usr/share/doc/${name}")
  file(READ "${doc}/copyright" copyright)
  file(READ "${SOURCE_DIR}/doc/debian/copyright" expected)
  if(NOT copyright STREQUAL expected)
    message(FATAL_ERROR "${name}'s copyright file is not doc/debian/copyright")
  endif()
  expect_gzip_of("${doc}/changelog.gz" "${SOURCE_DIR}/doc/debian/changelog")
  file(STRINGS "${SOURCE_DIR}/doc/debian/changelog" first LIMIT_COUNT 1)
  if(NOT first MATCHES "^tree-traversal \\(${VERSION}\\) ")
    message(FATAL_ERROR "the changelog's latest entry is not version ${VERSION}: ${first}")
  endif()
endfunction()

check_package(tree-traversal "${program_files}" "libc6;libstdc\\+\\+6")
# The completion works only where bash-completion loads it, so the program's
# package recommends it, as Debian's packages that ship completions do.
file(GLOB deb "${SCRATCH}/package/tree-traversal_*.deb")
field(${deb} Recommends recommends)
if(NOT recommends MATCHES "(^|, )bash-completion( |,|$)")
  message(FATAL_ERROR "tree-traversal recommends [${recommends}], not bash-completion")
endif()
check_package(tree-traversal-dev "${dev_files}" "libstdc\\+\\+-[0-9]+-dev")
# The module as packaged, in /usr/lib/python3/dist-packages, is imported
# by Debian's Python and reads a tree.
python_files_of(lib/python3/dist-packages python_package_files)
check_package(python3-tree-traversal "${python_package_files}" "python3;libstdc\\+\\+6")
if(PYTHON)
  set(site "${SCRATCH}/unpacked/python3-tree-traversal/usr/lib/python3/dist-packages")
  run(${PYTHON} -I -c
    "import sys\nsys.path.insert(0, '${site}')\nimport tree_traversal as tt\nprint(tt.parse('ab+c*').infix(), tt.__file__)")
  if(NOT out MATCHES "^\\(a\\+b\\)\\*c ${SCRATCH}/unpacked/")
    message(FATAL_ERROR "the packaged module gave: ${out}")
  endif()
endif()

# The programs are stripped, and the compressed pages keep no file name and
# no time stamp (gzip -n), so that two builds make the same files.
set(unpacked "${SCRATCH}/unpacked/tree-traversal/usr")
foreach(program tree-traversal tree-walk)
  run(${found_file} -b "${unpacked}/bin/${program}")
  if(NOT out MATCHES ", stripped" OR out MATCHES "not stripped")
    message(FATAL_ERROR "the packaged ${program} is not stripped: ${out}")
  endif()
endforeach()
file(GLOB pages "${unpacked}/share/man/man1/*.gz" "${unpacked}/share/doc/tree-traversal/*.gz")
foreach(page IN LISTS pages)
  # The header: magic, method, flags (0x08: a file name follows), time.
  file(READ "${page}" header LIMIT 8 HEX)
  string(SUBSTRING "${header}" 6 2 flags)
  string(SUBSTRING "${header}" 8 8 mtime)
  math(EXPR named "0x${flags} & 8")
  if(NOT named EQUAL 0 OR NOT mtime STREQUAL "00000000")
    message(FATAL_ERROR "${page} keeps a name or a time stamp (header ${header})")
  endif()
endforeach()

# The -dev package's files, as they unpack from the .deb with its multiarch
# library folder, serve the examples through pkg-config as well.
include(${CMAKE_CURRENT_LIST_DIR}/example_builds.cmake)
build_with_pkg_config("${SCRATCH}/unpacked/tree-traversal-dev/usr/lib/${multiarch}/pkgconfig"
  "${SCRATCH}/from-deb")
foreach(page tree-traversal tree-walk)
  expect_gzip_of("${SCRATCH}/unpacked/tree-traversal/usr/share/man/man1/${page}.1.gz"
    "${SOURCE_DIR}/doc/${page}.1")
endforeach()
file(REMOVE_RECURSE "${SCRATCH}")
