# Script mode: BUILD_DIR, CONSUMER_SOURCE_DIR, WORK_DIR, SANITIZE.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${ARGN}\n${out}\n${err}")
  endif()
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/run")
set(prefix "${WORK_DIR}/prefix")

run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}")
foreach(header kelvane/kelvane.h kelvane/model/kelvane.h kelvane/xml/ksspxml.h)
  if(NOT EXISTS "${prefix}/include/${header}")
    message(FATAL_ERROR "header not installed: include/${header}")
  endif()
endforeach()

# The installed headers are the public ones alone, and each stands on its own: no detail/
# folder is installed, and the consumer builds one source per header that includes just it.
file(GLOB_RECURSE installed RELATIVE "${prefix}/include" "${prefix}/include/kelvane/*")
set(header_sources "")
foreach(header IN LISTS installed)
  if(header MATCHES "/detail/" OR NOT header MATCHES "\\.h$")
    message(FATAL_ERROR "not a public header, but installed: include/${header}")
  endif()
  string(MAKE_C_IDENTIFIER "${header}" name)
  file(WRITE "${WORK_DIR}/headers/${name}.cpp" "#include <${header}>\n")
  list(APPEND header_sources "${WORK_DIR}/headers/${name}.cpp")
endforeach()
list(JOIN header_sources "|" header_sources)

set(flags "")
if(SANITIZE)
  set(flags "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined"
            "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined")
endif()
run(${CMAKE_COMMAND} -S "${CONSUMER_SOURCE_DIR}" -B "${WORK_DIR}/build"
    "-DCMAKE_PREFIX_PATH=${prefix}" "-DHEADER_SOURCES=${header_sources}" ${flags})
run(${CMAKE_COMMAND} --build "${WORK_DIR}/build")

execute_process(COMMAND "${WORK_DIR}/build/consumer" WORKING_DIRECTORY "${WORK_DIR}/run"
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "consumer exited with ${result}\n${out}\n${err}")
endif()
foreach(output report.ods report.xml)
  if(NOT EXISTS "${WORK_DIR}/run/${output}")
    message(FATAL_ERROR "consumer did not write ${output}")
  endif()
endforeach()
