# The apt-get line of doc/development.md names every package that
# scripts/install-deps installs for any of its jobs, and no other, so that
# installing by hand gives what the script gives.
#   cmake -DSOURCE_DIR=... -P deps_check.cmake
cmake_minimum_required(VERSION 3.25)

file(READ "${SOURCE_DIR}/scripts/install-deps" script)
set(from_script "")
foreach(job build python test package man bench ci web)
  string(REGEX MATCH "\n${job}=\\(([^)]*)\\)" _ "${script}")
  if(CMAKE_MATCH_1 STREQUAL "")
    message(FATAL_ERROR "scripts/install-deps has no ${job}=(...) list")
  endif()
  string(REGEX REPLACE "\"\\$\\{[a-z]+\\[@\\]\\}\"" "" packages "${CMAKE_MATCH_1}")
  string(REGEX REPLACE "[ \t\n]+" ";" packages "${packages}")
  list(APPEND from_script ${packages})
endforeach()
list(REMOVE_ITEM from_script "")
list(REMOVE_DUPLICATES from_script)
list(SORT from_script)

file(READ "${SOURCE_DIR}/doc/development.md" page)
string(REGEX MATCH "\napt-get install ([^\n]*)\n" _ "${page}")
string(REPLACE " " ";" from_readme "${CMAKE_MATCH_1}")
list(FILTER from_readme EXCLUDE REGEX "^-")
list(REMOVE_ITEM from_readme "")
list(SORT from_readme)

if(NOT from_script STREQUAL from_readme)
  message(FATAL_ERROR "doc/development.md installs [${from_readme}], "
    "scripts/install-deps [${from_script}]")
endif()
