# What cmake --install puts under the prefix, in two parts that become the
# two Debian packages: the programs with their manual pages and tree-walk's
# completion, and the libraries with their headers, CMake package and
# pkg-config file.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS tree-traversal tree-walk RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  COMPONENT program)

# The manual pages are installed compressed, as Debian's man expects; gzip -n
# keeps no name or time stamp, so the same page always makes the same file.
find_program(GZIP gzip)
if(NOT GZIP)
  message(FATAL_ERROR "gzip is missing: install gzip")
endif()
foreach(page tree-traversal tree-walk)
  set(gz ${PROJECT_BINARY_DIR}/${page}.1.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/doc/${page}.1 > ${gz}
    DEPENDS doc/${page}.1
    COMMENT "Compressing the manual page of ${page}")
  add_custom_target(manpage-${page} ALL DEPENDS ${gz})
  install(FILES ${gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
endforeach()

# tree-walk's options complete in bash, from where bash-completion looks.
install(FILES doc/tree-walk.bash-completion
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions
  RENAME tree-walk COMPONENT program)

# Each package's copyright and changelog, where Debian looks for them.
set(tree_traversal_changelog ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${tree_traversal_changelog}
  COMMAND ${GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/doc/debian/changelog > ${tree_traversal_changelog}
  DEPENDS doc/debian/changelog
  COMMENT "Compressing the changelog")
add_custom_target(changelog ALL DEPENDS ${tree_traversal_changelog})
install(FILES doc/debian/copyright ${tree_traversal_changelog}
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/tree-traversal COMPONENT program)
install(FILES doc/debian/copyright ${tree_traversal_changelog}
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/tree-traversal-dev COMPONENT dev)

install(TARGETS tree_traversal_tree tree_traversal EXPORT tree-traversal-targets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
# The public headers are the folder tree-traversal/, and the configured
# version beside them.
install(DIRECTORY tree-traversal/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tree-traversal
  COMPONENT dev FILES_MATCHING PATTERN "*.h")
install(FILES ${tree_traversal_generated}/tree-traversal/version.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tree-traversal COMPONENT dev)

# find_package(tree-traversal CONFIG) gives tree-traversal::traversal and
# tree-traversal::tree, and tree-traversal::expression_tree, the name that
# 1.x gave the tree's library.
set(tree_traversal_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/tree-traversal)
install(EXPORT tree-traversal-targets NAMESPACE tree-traversal::
  DESTINATION ${tree_traversal_cmake_dir} COMPONENT dev)
configure_package_config_file(cmake/tree-traversal-config.cmake.in
  ${PROJECT_BINARY_DIR}/tree-traversal-config.cmake
  INSTALL_DESTINATION ${tree_traversal_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/tree-traversal-config-version.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/tree-traversal-config.cmake
  ${PROJECT_BINARY_DIR}/tree-traversal-config-version.cmake
  DESTINATION ${tree_traversal_cmake_dir} COMPONENT dev)

# The pkg-config file finds the prefix from where it lies, so it holds
# wherever the tree is installed.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  message(FATAL_ERROR "CMAKE_INSTALL_LIBDIR must be relative to the prefix for tree-traversal.pc")
endif()
file(RELATIVE_PATH tree_traversal_pc_to_prefix
  /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" tree_traversal_pc_to_prefix "${tree_traversal_pc_to_prefix}")
configure_file(cmake/tree-traversal.pc.in ${PROJECT_BINARY_DIR}/tree-traversal.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tree-traversal.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)
