# Script mode: MODE, BUILD_DIR, SOURCE_DIR, WORK_DIR, CXX, SANITIZE.
# Each MODE builds a program against kelvane in one of the ways a project adopts a library,
# then runs it:
#   pkgconfig         the installed static library, compiled and linked with pkg-config alone
#   shared            a shared build of kelvane: soname and symlinks, only its interface
#                     exported, consumed through find_package and through pkg-config
#   static_in_shared  the installed static library linked into a shared object
#   subproject        kelvane added with add_subdirectory, building only its library
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${ARGN}\n${out}\n${err}")
  endif()
endfunction()

# Runs `program` in `folder`, which it must leave holding `outputs`.
function(run_program program folder)
  file(MAKE_DIRECTORY "${folder}")
  execute_process(COMMAND "${program}" WORKING_DIRECTORY "${folder}" RESULT_VARIABLE result
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${program} exited with ${result}\n${out}\n${err}")
  endif()
  foreach(output IN LISTS ARGN)
    if(NOT EXISTS "${folder}/${output}")
      message(FATAL_ERROR "${program} did not write ${output}")
    endif()
  endforeach()
endfunction()

# Compiles the consumer with the flags pkg-config gives (PKG_ARGS), into `program`.
function(build_with_pkgconfig prefix program)
  set(ENV{PKG_CONFIG_PATH} "${prefix}/lib/pkgconfig")
  execute_process(COMMAND pkg-config ${ARGN} --cflags --libs kelvane RESULT_VARIABLE result
                  OUTPUT_VARIABLE flags ERROR_VARIABLE err OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "pkg-config ${ARGN} kelvane failed: ${err}")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  run("${CXX}" -std=c++20 ${sanitize_flags} "${SOURCE_DIR}/tests/install/consumer/main.cpp"
      -o "${program}" ${flags} "-Wl,-rpath,${prefix}/lib")
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")
set(sanitize_flags "")
set(cmake_flags "-DCMAKE_CXX_COMPILER=${CXX}" -DCMAKE_INSTALL_LIBDIR=lib)
if(SANITIZE)
  set(sanitize_flags -fsanitize=address,undefined)
  list(APPEND cmake_flags "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined"
       "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined"
       "-DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=address,undefined")
endif()
# kelvane's library alone, as a project that builds it from source would.
set(library_only -DKELVANE_BUILD_TESTS=OFF -DKELVANE_BUILD_TOOLS=OFF -DKELVANE_BUILD_DEMO=OFF
                 -DKELVANE_BUILD_BENCH=OFF -DKELVANE_BUILD_EXAMPLES=OFF)

if(MODE STREQUAL "pkgconfig")
  run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}")
  build_with_pkgconfig("${prefix}" "${WORK_DIR}/consumer" --static)
  run_program("${WORK_DIR}/consumer" "${WORK_DIR}/run" report.ods report.xml)

elseif(MODE STREQUAL "static_in_shared")
  run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}")
  run(${CMAKE_COMMAND} -S "${SOURCE_DIR}/tests/install/plugin" -B "${WORK_DIR}/build"
      "-DCMAKE_PREFIX_PATH=${prefix}" ${cmake_flags})
  run(${CMAKE_COMMAND} --build "${WORK_DIR}/build")
  run_program("${WORK_DIR}/build/host" "${WORK_DIR}/run" plugin.ods)

elseif(MODE STREQUAL "shared")
  # The library and kelvane-convert, which must find the library without help.
  list(REMOVE_ITEM library_only -DKELVANE_BUILD_TOOLS=OFF)
  run(${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${WORK_DIR}/library" -DBUILD_SHARED_LIBS=ON
      -DKELVANE_SANITIZE=${SANITIZE} ${library_only} -DKELVANE_BUILD_TOOLS=ON ${cmake_flags})
  run(${CMAKE_COMMAND} --build "${WORK_DIR}/library" -j4)
  run(${CMAKE_COMMAND} --install "${WORK_DIR}/library" --prefix "${prefix}")

  # libkelvane.so -> libkelvane.so.SOVERSION -> libkelvane.so.VERSION, the soname in between.
  file(READ_SYMLINK "${prefix}/lib/libkelvane.so" link)
  file(READ_SYMLINK "${prefix}/lib/${link}" target)
  if(NOT link MATCHES "^libkelvane\\.so\\.[0-9]+(\\.[0-9]+)?$"
     OR NOT target MATCHES "^libkelvane\\.so\\.[0-9]+\\.[0-9]+\\.[0-9]+$"
     OR IS_SYMLINK "${prefix}/lib/${target}")
    message(FATAL_ERROR "unexpected library files: libkelvane.so -> ${link} -> ${target}")
  endif()
  execute_process(COMMAND readelf -d "${prefix}/lib/${target}" OUTPUT_VARIABLE dynamic)
  if(NOT dynamic MATCHES "Library soname: \\[${link}\\]")
    message(FATAL_ERROR "soname is not ${link}:\n${dynamic}")
  endif()

  # Exported: the interface of the installed headers, nothing of the internals. A symbol of
  # namespace kelvane (a function, or a class's vtable or typeinfo) must name something an
  # installed header declares. (Instantiations of the standard library's templates keep its
  # default visibility, whatever they are instantiated with.)
  execute_process(COMMAND nm -D -C --defined-only "${prefix}/lib/${target}"
                  OUTPUT_VARIABLE symbols)
  file(GLOB_RECURSE headers "${prefix}/include/kelvane/*.h")
  set(declared "")
  foreach(header IN LISTS headers)
    file(READ "${header}" text)
    string(APPEND declared "${text}")
  endforeach()
  string(CONCAT owner "\n[0-9a-f]+ [A-Za-z] ((vtable|typeinfo|typeinfo name|VTT|guard variable) "
                "for |(non-virtual |virtual )?thunk to )?kelvane::")
  string(REGEX MATCHALL "${owner}[A-Za-z_(][A-Za-z0-9_ ]*" names "\n${symbols}")
  list(REMOVE_DUPLICATES names)
  set(leaked "")
  foreach(name IN LISTS names)
    string(REGEX REPLACE "^.*kelvane::" "" name "${name}")
    string(REGEX MATCH "^[A-Za-z_][A-Za-z0-9_]*" identifier "${name}")
    if(identifier STREQUAL "" OR NOT declared MATCHES "[^A-Za-z0-9_]${identifier}[^A-Za-z0-9_]")
      list(APPEND leaked "${name}")
    endif()
  endforeach()
  if(leaked)
    message(FATAL_ERROR "internal symbols exported: ${leaked}")
  endif()
  foreach(expected IN ITEMS "T kelvane::SaveODSToFile(" "V typeinfo for kelvane::EKelvaneError"
                            "T kelvane::Version()")
    string(FIND "${symbols}" "${expected}" found)
    if(found EQUAL -1)
      message(FATAL_ERROR "not exported: ${expected}")
    endif()
  endforeach()

  # The installed kelvane-convert runs from a moved tree, without LD_LIBRARY_PATH: its
  # RUNPATH is relative to its own folder.
  file(RENAME "${prefix}" "${WORK_DIR}/moved")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH
                          "${WORK_DIR}/moved/bin/kelvane-convert" --version
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  execute_process(COMMAND readelf -d "${WORK_DIR}/moved/bin/kelvane-convert"
                  OUTPUT_VARIABLE dynamic)
  if(NOT result EQUAL 0 OR NOT out MATCHES "kelvane-convert"
     OR NOT dynamic MATCHES "(RUNPATH|RPATH)[^\n]*\\[\\$ORIGIN/\\.\\./lib\\]")
    message(FATAL_ERROR "the installed kelvane-convert does not find its library (${result}):\n"
                        "${out}\n${err}\n${dynamic}")
  endif()
  file(RENAME "${WORK_DIR}/moved" "${prefix}")

  run(${CMAKE_COMMAND} -S "${SOURCE_DIR}/tests/install/consumer" -B "${WORK_DIR}/consumer"
      "-DCMAKE_PREFIX_PATH=${prefix}" ${cmake_flags})
  run(${CMAKE_COMMAND} --build "${WORK_DIR}/consumer")
  # The program needs kelvane, not the libraries kelvane uses.
  execute_process(COMMAND readelf -d "${WORK_DIR}/consumer/consumer" OUTPUT_VARIABLE needed)
  if(NOT needed MATCHES "Shared library: \\[${link}\\]" OR needed MATCHES "libzip")
    message(FATAL_ERROR "unexpected libraries needed:\n${needed}")
  endif()
  run_program("${WORK_DIR}/consumer/consumer" "${WORK_DIR}/run-cmake" report.ods report.xml)
  build_with_pkgconfig("${prefix}" "${WORK_DIR}/consumer-pkgconfig")
  run_program("${WORK_DIR}/consumer-pkgconfig" "${WORK_DIR}/run-pkgconfig" report.ods report.xml)

elseif(MODE STREQUAL "subproject")
  run(${CMAKE_COMMAND} -S "${SOURCE_DIR}/tests/install/subproject" -B "${WORK_DIR}/build"
      "-DKELVANE_SOURCE_DIR=${SOURCE_DIR}" -DKELVANE_SANITIZE=${SANITIZE} ${cmake_flags})
  run(${CMAKE_COMMAND} --build "${WORK_DIR}/build" -j4)
  run_program("${WORK_DIR}/build/consumer" "${WORK_DIR}/run" report.ods report.xml)

else()
  message(FATAL_ERROR "unknown MODE '${MODE}'")
endif()
