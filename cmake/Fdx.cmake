# Build helpers shared by every folder: one library target per folder, one test program per
# tests/<folder>, one benchmark program per bench/<name>. Sources are globbed so that a folder's
# owner adds files without touching the build.

# -DFDX_SANITIZE=ON (clang): AddressSanitizer and UndefinedBehaviorSanitizer on every library,
# program and test, and libFuzzer's coverage in everything a fuzz target links. Any report ends
# the program with an error, so a test that triggers one fails. The window system's shared
# libraries are linked with --no-undefined: they, and so every program, take the shared ASan
# runtime, found through the rpath.
option(FDX_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer (clang)" OFF)
if(FDX_SANITIZE)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT CMAKE_C_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "FDX_SANITIZE needs clang: configure with CC=clang CXX=clang++")
  endif()
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.asan-x86_64.so
                  OUTPUT_VARIABLE _fdx_asan_so OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(_fdx_asan_dir "${_fdx_asan_so}" DIRECTORY)
  set(FDX_ASAN_RUNTIME ${_fdx_asan_so})
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.fuzzer-x86_64.a
                  OUTPUT_VARIABLE FDX_FUZZER_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(_fdx_san -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${_fdx_san} -fsanitize=fuzzer-no-link)
  add_link_options(${_fdx_san} -shared-libasan -Wl,-rpath,${_fdx_asan_dir})
endif()

# fdx_library(<target> [SHARED] [DEPS lib...] [SYSTEM_DEPS lib...])
# Builds every *.cpp of the current folder into a static library, or a shared one with SHARED
# (the window stand-in, so that a program and the libraries it loads share one window system).
# A folder with no sources yet becomes an interface library, so that dependants link against it
# all the same.
function(fdx_library target)
  cmake_parse_arguments(ARG "SHARED" "" "DEPS;SYSTEM_DEPS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(_srcs)
    if(ARG_SHARED)
      add_library(${target} SHARED ${_srcs})
      target_link_options(${target} PRIVATE -Wl,--no-undefined)
    else()
      add_library(${target} STATIC ${_srcs})
    endif()
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_compile_options(${target} PRIVATE ${FDX_WARNINGS})
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} ${ARG_SYSTEM_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS} ${ARG_SYSTEM_DEPS})
  endif()
endfunction()

# fdx_test(<name> DEPS lib... [LABELS l...])
# Builds every *.cpp of the current tests/ folder into test_<name> and registers each GoogleTest
# case with CTest.
function(fdx_test name)
  cmake_parse_arguments(ARG "" "" "DEPS;LABELS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  add_executable(test_${name} ${_srcs})
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_compile_options(test_${name} PRIVATE ${FDX_WARNINGS})
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(test_${name} PRIVATE
    FDX_SOURCE_DIR="${PROJECT_SOURCE_DIR}" FDX_BINARY_DIR="${PROJECT_BINARY_DIR}"
    FDX_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}")
  gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${name};${ARG_LABELS}" ENVIRONMENT "FORMIDEX_DISPLAY=headless")
endfunction()

# fdx_bench(<name> DEPS lib...): bench/<name> as bench_<name>, never run by CTest.
function(fdx_bench name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  add_executable(bench_${name} ${_srcs})
  target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_compile_options(bench_${name} PRIVATE ${FDX_WARNINGS})
  target_link_libraries(bench_${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()

# fdx_fuzz(<name> SOURCE file DEPS lib... [SEEDS dir])
# A fuzz target defines LLVMFuzzerTestOneInput. In the ordinary build it links a small mutation
# driver (cmake/fuzz_main.cpp); in the sanitizer build it links libFuzzer, and every library it
# tests carries the coverage. Either way CTest runs it briefly over its seeds, and
# tools/fuzz.sh runs every target for as long as asked.
function(fdx_fuzz name)
  cmake_parse_arguments(ARG "" "SOURCE;SEEDS" "DEPS" ${ARGN})
  add_executable(fuzz_${name} ${ARG_SOURCE})
  target_include_directories(fuzz_${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_compile_options(fuzz_${name} PRIVATE ${FDX_WARNINGS})
  target_link_libraries(fuzz_${name} PRIVATE ${ARG_DEPS})
  set(_seeds "")
  if(ARG_SEEDS)
    set(_seeds ${ARG_SEEDS})
  endif()
  if(FDX_SANITIZE)
    # libFuzzer is linked by hand: the driver's -fsanitize=fuzzer would put the C++ library
    # ahead of the ASan runtime, which must load first.
    target_link_options(fuzz_${name} PRIVATE ${FDX_ASAN_RUNTIME})
    target_link_libraries(fuzz_${name} PRIVATE ${FDX_FUZZER_RUNTIME})
    # libFuzzer adds what it finds to its first folder: a scratch corpus in the build tree, so
    # that the seeds in the sources stay as they are.
    set(_corpus ${CMAKE_CURRENT_BINARY_DIR}/corpus_${name})
    file(MAKE_DIRECTORY ${_corpus})
    add_test(NAME fuzz.${name}
             COMMAND fuzz_${name} -runs=20000 -max_total_time=20 -rss_limit_mb=4096 ${_corpus} ${_seeds})
  else()
    target_sources(fuzz_${name} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/fuzz_main.cpp)
    add_test(NAME fuzz.${name} COMMAND fuzz_${name} --runs=20000 --seconds=20 ${_seeds})
  endif()
  set_tests_properties(fuzz.${name} PROPERTIES LABELS "fuzz" ENVIRONMENT "FORMIDEX_DISPLAY=headless")
  set_property(GLOBAL APPEND PROPERTY FDX_FUZZ_TARGETS "fuzz_${name}|${_seeds}")
endfunction()

# Writes the list of fuzz targets and their seed folders for tools/fuzz.sh (one line each:
# program, then its seed folder if any). Called once at the end of the top-level build.
function(fdx_write_fuzz_list)
  get_property(_targets GLOBAL PROPERTY FDX_FUZZ_TARGETS)
  set(_text "")
  foreach(_t ${_targets})
    string(REPLACE "|" " " _line "${_t}")
    string(APPEND _text "${_line}\n")
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/fuzz_targets.txt "${_text}")
endfunction()

# The resource compiler's build rules (fdx_resource_bundle), owned by tools/rc.
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/FdxResources.cmake)
  include(${CMAKE_CURRENT_LIST_DIR}/FdxResources.cmake)
endif()

# fdx_report_engine_beside(<target>): the report engine, which programs load by name, copied
# beside the program (when the engine is part of the build).
function(fdx_report_engine_beside target)
  if(TARGET plovr20)
    add_custom_target(${target}_report_engine ALL
      COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:plovr20> $<TARGET_FILE_DIR:${target}>
      DEPENDS plovr20
      VERBATIM)
    add_dependencies(${target} ${target}_report_engine)
  endif()
endfunction()
