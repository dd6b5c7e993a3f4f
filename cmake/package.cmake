# Debian packages from one build: tree-traversal, the two programs with
# their manual pages and tree-walk's completion; tree-traversal-dev, the
# libraries for other programs; and where the Python module is built,
# python3-tree-traversal. The package preset makes them:
#   cmake --workflow --preset package
set(TREE_TRAVERSAL_MAINTAINER "tree-traversal maintainers <maintainers@tree-traversal.invalid>"
  CACHE STRING "Maintainer named in the Debian packages")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tree-traversal)
set(CPACK_PACKAGE_CONTACT "${TREE_TRAVERSAL_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TREE_TRAVERSAL_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program dev)
if(TREE_TRAVERSAL_BUILD_PYTHON)
  list(APPEND CPACK_COMPONENTS_ALL python)
endif()
# Each package's description starts with a summary line of its own, so none
# is shared.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")

set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME tree-traversal)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SHLIBDEPS ON)
# tree-walk's completion is loaded by bash-completion alone.
set(CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS bash-completion)
# Extended descriptions are wrapped at 72 columns, as Debian asks.
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION
  "list and draw the parse tree of a postfix expression
tree-traversal reads an arithmetic expression in postfix form from
standard input, with one-character operands and the operators + and *,
builds its parse tree and writes the nodes in postorder to standard
output, each framed by spaces. Malformed input is reported as one line
on standard error.
.
tree-walk reads postfix, infix or prefix, from a file, a worksheet of
one expression a line, a terminal or its command line, and shows the
tree in preorder, in order, level by level and in postorder, writes the
expression in each notation, draws the tree as a picture or an outline,
and writes it as a Graphviz graph. Its errors name the line and column
of the fault, show the line with a caret, and add a note on the usual
mistake behind them.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME tree-traversal-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_DESCRIPTION
  "parse trees of postfix expressions: static libraries and headers
The libraries behind tree-traversal, for other programs to call:
buildTree reads a postfix expression from any input stream, and the
other readers infix and prefix, and returns its parse tree; the walks
list its nodes in any of four orders on any output stream, the views
write it in each notation, as a picture, an outline or a Graphviz graph,
and releaseTree frees it. Found by CMake as the
package tree-traversal and by pkg-config as tree-traversal.")
# The static libraries were built against this C++ library's headers and
# need it again wherever they are linked.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dM -E -x c++ -include cstddef /dev/null
  OUTPUT_VARIABLE tree_traversal_cxx_macros ERROR_QUIET)
if(tree_traversal_cxx_macros MATCHES "#define _GLIBCXX_RELEASE ([0-9]+)")
  set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libstdc++-${CMAKE_MATCH_1}-dev | libstdc++-dev")
endif()

if(TREE_TRAVERSAL_BUILD_PYTHON)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-tree-traversal)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SHLIBDEPS ON)
  # The extension is built for this one Python, as Debian's own are.
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
    "python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}~), python3 (<< ${Python3_VERSION_MAJOR}.${tree_traversal_python_next}~)")
  set(CPACK_DEBIAN_PYTHON_DESCRIPTION
    "expression trees for Python: read, walk, draw, evaluate and grade
The module tree_traversal reads an arithmetic expression in postfix,
infix or prefix and builds its parse tree. It lists the nodes in each
walk, writes the expression in each notation, draws the tree as text,
as an outline, as a Graphviz graph or as SVG, which notebooks show
inline, gives its figures and its exact value, traces each walk step
by step as data and as a player for notebooks, and grades answers.
Each answer is what tree-walk writes for the same expression.")
endif()

include(CPack)
