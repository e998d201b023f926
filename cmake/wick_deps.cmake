# The third-party libraries, under the names the areas link (wick_dep_*).
#
# The program links them statically (the target property WICK_STATIC_DEPS):
# each shared library costs the dynamic loader a file to map and symbols to
# bind at every start, which for a command such as `--version` is most of its
# time. Everything else (tests, fuzz targets, the loaded modules) links the
# shared libraries: thirty test programs each carrying the Unicode data would
# cost more to link and store than they save. Where a distribution ships no
# static archive, the shared library serves both.
#
# toml++ ships its implementation in its headers: it is compiled once, into
# wick_dep_toml, for every target.

set(wick_static_if "$<BOOL:$<TARGET_PROPERTY:WICK_STATIC_DEPS>>")

# wick_dep(NAME SHARED <items...> STATIC <archive names...> [WITH <items...>])
# STATIC names archives (libz.a); when one is missing, SHARED serves. WITH
# lists what the archives need linked after them.
function(wick_dep name)
  cmake_parse_arguments(D "" "" "SHARED;STATIC;WITH" ${ARGN})
  set(archives "")
  foreach(archive IN LISTS D_STATIC)
    string(MAKE_C_IDENTIFIER "WICK_ARCHIVE_${archive}" var)
    find_library(${var} NAMES ${archive})
    if(NOT ${var})
      set(archives "")
      break()
    endif()
    list(APPEND archives "${${var}}")
  endforeach()
  add_library(wick_dep_${name} INTERFACE)
  if(NOT archives)
    target_link_libraries(wick_dep_${name} INTERFACE ${D_SHARED})
    return()
  endif()
  # The shared targets also carry the include directories and definitions;
  # the archives take their place at link time only.
  foreach(item IN LISTS D_SHARED)
    target_link_libraries(wick_dep_${name} INTERFACE "$<$<NOT:${wick_static_if}>:${item}>")
    if(TARGET ${item})
      target_include_directories(wick_dep_${name} INTERFACE
                                 "$<TARGET_PROPERTY:${item},INTERFACE_INCLUDE_DIRECTORIES>")
      target_compile_definitions(wick_dep_${name} INTERFACE
                                 "$<TARGET_PROPERTY:${item},INTERFACE_COMPILE_DEFINITIONS>")
      target_compile_options(wick_dep_${name} INTERFACE
                             "$<TARGET_PROPERTY:${item},INTERFACE_COMPILE_OPTIONS>")
    endif()
  endforeach()
  foreach(item IN LISTS archives D_WITH)
    target_link_libraries(wick_dep_${name} INTERFACE "$<${wick_static_if}:${item}>")
  endforeach()
endfunction()

wick_dep(icu SHARED ICU::i18n ICU::uc STATIC libicui18n.a libicuuc.a libicudata.a
         WITH Threads::Threads ${CMAKE_DL_LIBS})
wick_dep(re2 SHARED PkgConfig::RE2 STATIC libre2.a WITH Threads::Threads)
wick_dep(yaml SHARED PkgConfig::LIBYAML STATIC libyaml.a)
wick_dep(zlib SHARED ZLIB::ZLIB STATIC libz.a)
wick_dep(crypto SHARED OpenSSL::Crypto STATIC libcrypto.a WITH Threads::Threads ${CMAKE_DL_LIBS})

# wick_archive_of_test_build(TARGET): TARGET is the static library of that
# name the test build (WICK_TEST_CODE_FROM) made, at the same place in its
# tree, rather than one compiled here.
function(wick_archive_of_test_build target)
  file(RELATIVE_PATH dir "${PROJECT_BINARY_DIR}" "${CMAKE_CURRENT_BINARY_DIR}")
  set(location "${WICK_TEST_CODE_FROM}")
  if(dir)
    string(APPEND location "/${dir}")
  endif()
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION
    "${location}/${CMAKE_STATIC_LIBRARY_PREFIX}${target}${CMAKE_STATIC_LIBRARY_SUFFIX}")
endfunction()

# Built as the distribution builds its shared library, in every build: its
# own assertions and unreachable-code markers are not ours to check, and a
# sanitizer build that instrumented them would stop on the library's inner
# workings rather than on our code. So both builds would compile it alike:
# the sanitizer build of `./dev test` takes the test build's copy.
if(WICK_TEST_CODE_FROM)
  wick_archive_of_test_build(wick_dep_toml)
  target_include_directories(wick_dep_toml INTERFACE ${TOMLPP_INCLUDE_DIRS})
  target_compile_options(wick_dep_toml INTERFACE ${TOMLPP_CFLAGS_OTHER})
else()
  add_library(wick_dep_toml STATIC "${CMAKE_CURRENT_LIST_DIR}/toml_implementation.cc")
  target_include_directories(wick_dep_toml PUBLIC ${TOMLPP_INCLUDE_DIRS})
  target_compile_options(wick_dep_toml PUBLIC ${TOMLPP_CFLAGS_OTHER})
  set_target_properties(wick_dep_toml PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_compile_options(wick_dep_toml PRIVATE -O2 -DNDEBUG -fno-sanitize=all)
endif()
