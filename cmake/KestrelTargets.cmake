# Shared compile settings and the helpers every folder uses to declare its targets.

add_library(kestrel_warnings INTERFACE)
target_compile_options(kestrel_warnings INTERFACE
  -Wall -Wextra -Wpedantic
  # Same float results on every machine: no fused multiply-add contraction.
  -ffp-contract=off)
# GCC 12 at -O3 reports overlaps and out-of-bounds copies inside libstdc++'s own string and array code
# (GCC bugs 105329, 105651 and 106199, fixed in 13) wherever a short string is built from pieces. Only the
# release build inlines deeply enough to trip them; every other build keeps both checks.
target_compile_options(kestrel_warnings INTERFACE
  $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>,$<CONFIG:Release>>:-Wno-restrict -Wno-array-bounds -Wno-stringop-overread -Wno-stringop-overflow>)
# Invariant checks (KESTREL_ASSERT) run in every build but release, which is what the benchmarks time.
target_compile_definitions(kestrel_warnings INTERFACE $<IF:$<CONFIG:Release>,KESTREL_ENABLE_ASSERTS=0,KESTREL_ENABLE_ASSERTS=1>)
# Warnings are errors in CI (.ci/run sets CI) and wherever KESTREL_WERROR is on; a local build only
# reports them, so a newer compiler's new warning does not stop someone mid-change.
option(KESTREL_WERROR "Treat compiler warnings as errors" OFF)
if(KESTREL_WERROR OR (DEFINED ENV{CI} AND NOT "$ENV{CI}" STREQUAL "" AND NOT "$ENV{CI}" STREQUAL "false"))
  target_compile_options(kestrel_warnings INTERFACE -Werror)
endif()
if(KESTREL_SANITIZE)
  target_compile_options(kestrel_warnings INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
  target_link_options(kestrel_warnings INTERFACE -fsanitize=address,undefined)
endif()

# kestrel_library(NAME SOURCES a.cpp b.cpp DEPS other_lib ...)
# A static library rooted at src/ for includes ("platform/core/World.h").
function(kestrel_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC kestrel_warnings ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# kestrel_test(NAME LABEL unit|integration|slow SOURCES ... DEPS ... [NAME_SUFFIX .suffix] [SYSTEM_LEAKS])
# One GoogleTest executable; every test case becomes a CTest entry carrying the label. NAME_SUFFIX
# tells apart the cases of a second build of the same sources (a longer run under another label), so
# no two CTest entries share a name. SYSTEM_LEAKS: the tests load a system library that keeps memory
# to the end of the process (the GL driver), so the sanitizer build does not count leaks for them.
function(kestrel_test name)
  cmake_parse_arguments(ARG "SYSTEM_LEAKS" "LABEL;TIMEOUT;NAME_SUFFIX" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  # TestMain.cpp sets KESTREL_DATA_DIR and KESTREL_BIN_DIR (unless already set) before the tests run,
  # so a test binary started by hand finds the data and the binaries as it does under CTest.
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/main/TestMain.cpp)
  target_compile_definitions(${name} PRIVATE
    KESTREL_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/data" KESTREL_TEST_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  target_link_libraries(${name} PRIVATE kestrel_warnings kestrel_test_support ${ARG_DEPS} GTest::gtest GTest::gmock)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(suffix)
  if(ARG_NAME_SUFFIX)
    set(suffix TEST_SUFFIX ${ARG_NAME_SUFFIX})
  endif()
  set(environment)
  if(ARG_SYSTEM_LEAKS AND KESTREL_SANITIZE)
    set(environment ENVIRONMENT ASAN_OPTIONS=detect_leaks=0)
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    ${suffix}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT} ${environment})
endfunction()

# kestrel_bench(NAME SOURCES ... DEPS ...): a benchmark executable under build/bench/.
function(kestrel_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE kestrel_warnings ${ARG_DEPS})
  # bench/support holds the measures every benchmark shares.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# Adds every immediate subfolder of the current folder that has a CMakeLists.txt, in name order,
# so a new feature folder plugs in without editing its parent.
function(kestrel_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
