# The manual page renders without a single warning and has every section.
#   cmake -DPAGE=... -P manpage_check.cmake
cmake_minimum_required(VERSION 3.25)

find_program(GROFF groff)
if(NOT GROFF)
  message(FATAL_ERROR "groff is missing, so the page cannot be checked: install groff-base")
endif()

execute_process(COMMAND ${GROFF} -man -ww -z "${PAGE}" RESULT_VARIABLE rc ERROR_VARIABLE warnings)
if(NOT rc EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff finds fault with the page:\n${warnings}")
endif()

execute_process(COMMAND ${GROFF} -man -Tutf8 -P-cbou "${PAGE}" OUTPUT_VARIABLE text RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "groff cannot render the page")
endif()
foreach(section NAME SYNOPSIS DESCRIPTION OUTPUT DIAGNOSTICS ENVIRONMENT "EXIT STATUS" EXAMPLES)
  string(FIND "${text}" "\n${section}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the page has no ${section} section")
  endif()
endforeach()
