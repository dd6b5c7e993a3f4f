# Writes the page: page.html with the glue's script and its WebAssembly,
# gzipped and in base64, in their places.
#   cmake -DPAGE=... -DSCRIPT=... -DWASM=... -DVERSION=... -DOUT=... -P inline.cmake
cmake_minimum_required(VERSION 3.25)

# gzip -n leaves out the name and the time, so that the page is the same
# from one build to the next.
execute_process(COMMAND gzip -9 -n -c ${WASM} OUTPUT_FILE ${OUT}.wasm.gz RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "gzip failed on ${WASM}")
endif()
execute_process(COMMAND base64 -w 0 ${OUT}.wasm.gz OUTPUT_VARIABLE wasm RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "base64 failed on ${OUT}.wasm.gz")
endif()
file(REMOVE ${OUT}.wasm.gz)

file(READ ${SCRIPT} script)
# The script sits in a script element, which its own text must not end.
string(FIND "${script}" "</script" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "${SCRIPT} holds </script, which would end the page's script early")
endif()
file(READ ${PAGE} page)
string(REPLACE "@SCRIPT@" "${script}" page "${page}")
string(REPLACE "@WASM@" "${wasm}" page "${page}")
string(REPLACE "@VERSION@" "${VERSION}" page "${page}")
file(WRITE ${OUT} "${page}")
