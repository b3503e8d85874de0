# Build helpers shared by every folder: one library target per folder, one test program per
# tests/<folder>, one benchmark program per bench/<name>. Sources are globbed so that a folder's
# owner adds files without touching the build.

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
# A fuzz target defines LLVMFuzzerTestOneInput. Under GCC it links a small mutation driver
# (cmake/fuzz_main.cpp) and CTest runs it briefly over its seeds; with clang and
# -DFDX_LIBFUZZER=ON it is built for libFuzzer instead, for long runs by hand.
option(FDX_LIBFUZZER "Build fuzz targets for libFuzzer (clang only)" OFF)
function(fdx_fuzz name)
  cmake_parse_arguments(ARG "" "SOURCE;SEEDS" "DEPS" ${ARGN})
  add_executable(fuzz_${name} ${ARG_SOURCE})
  target_include_directories(fuzz_${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_compile_options(fuzz_${name} PRIVATE ${FDX_WARNINGS})
  target_link_libraries(fuzz_${name} PRIVATE ${ARG_DEPS})
  if(FDX_LIBFUZZER)
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address)
  else()
    target_sources(fuzz_${name} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/fuzz_main.cpp)
    set(_seeds "")
    if(ARG_SEEDS)
      set(_seeds ${ARG_SEEDS})
    endif()
    add_test(NAME fuzz.${name} COMMAND fuzz_${name} --runs=20000 --seconds=20 ${_seeds})
    set_tests_properties(fuzz.${name} PROPERTIES LABELS "fuzz" ENVIRONMENT "FORMIDEX_DISPLAY=headless")
  endif()
endfunction()

# The resource compiler's build rules (fdx_resource_bundle), owned by tools/rc.
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/FdxResources.cmake)
  include(${CMAKE_CURRENT_LIST_DIR}/FdxResources.cmake)
endif()
