# Helpers shared by every unit of the build.

set(ZUL_SOURCE_ROOT ${CMAKE_SOURCE_DIR}/Sources)

if(WIN32)
  set(ZUL_PLATFORM_DIR Win32)
else()
  set(ZUL_PLATFORM_DIR Posix)
endif()

# zul_target_options(target [TEST_CODE])
# Warnings are errors everywhere; results must not depend on contraction.
# TEST_CODE: the target's own code is test code, which the sanitizer build
# links with the sanitizers' run-time but does not instrument (see
# zul_test_build_options).
function(zul_target_options target)
  cmake_parse_arguments(ARG "TEST_CODE" "" "" ${ARGN})
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -ffp-contract=off)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "i686|i386|x86$")
    target_compile_options(${target} PRIVATE -msse2 -mfpmath=sse)
  endif()
  if(ZUL_SANITIZE)
    if(NOT ARG_TEST_CODE)
      target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    endif()
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    # The sanitizer's run-time owns the heap of the whole program, also where
    # the code is not instrumented: tests that count or replace heap calls
    # ask this, not the compiler's own macro.
    target_compile_definitions(${target} PRIVATE ZUL_ASAN_RUNTIME=1)
  endif()
  if(ZUL_TSAN)
    # GCC's flow analysis under ThreadSanitizer's instrumentation takes lanes
    # filled one by one in the kernels' vectors for unset (false positives the
    # other builds do not see).
    target_compile_options(${target} PRIVATE -fsanitize=thread -fno-omit-frame-pointer -Wno-maybe-uninitialized)
    target_link_options(${target} PRIVATE -fsanitize=thread)
  endif()
  if(WIN32)
    target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
  endif()
endfunction()

function(zul_add_units root)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${root}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(list_file ${lists})
    get_filename_component(dir ${list_file} DIRECTORY)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir})
    add_subdirectory(${dir} ${CMAKE_BINARY_DIR}/${rel})
  endforeach()
endfunction()

# zul_library(NAME name [DIRS subdir...] [LAYER_DIRS subdir...] [DEPS target...])
# A static library of the .cpp files of this folder (not recursive) and of
# the listed subfolders. LAYER_DIRS: subfolders this build does not compile
# (another platform's) whose files the library still owns for the layering
# check.
function(zul_library)
  cmake_parse_arguments(ARG "" "NAME" "DIRS;LAYER_DIRS;DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(sub ${ARG_DIRS})
    file(GLOB more CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp)
    list(APPEND sources ${more})
  endforeach()
  add_library(${ARG_NAME} STATIC ${sources})
  set(owned_dirs ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(sub ${ARG_DIRS} ${ARG_LAYER_DIRS})
    list(APPEND owned_dirs ${CMAKE_CURRENT_SOURCE_DIR}/${sub})
  endforeach()
  # The product's libraries are the layering check's; test support libraries are not.
  string(FIND "${CMAKE_CURRENT_SOURCE_DIR}/" "${ZUL_SOURCE_ROOT}/" in_sources)
  if(in_sources EQUAL 0)
    zul_record_library(NAME ${ARG_NAME} DIRS ${owned_dirs} DEPS ${ARG_DEPS})
  endif()
  target_include_directories(${ARG_NAME} PUBLIC ${ZUL_SOURCE_ROOT} ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPS})
  zul_target_options(${ARG_NAME})
  # Without the tests, which cover every library, a library is built only
  # when a built target links it.
  if(NOT ZUL_TESTS)
    set_target_properties(${ARG_NAME} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
endfunction()

# Test sources are mostly expanded assertion macros over large headers, and a
# clean build spends most of its time on them; CI builds from a clean clone
# on few cores. So the test code is built cheaply:
# - the test framework's header is precompiled once for every test
#   executable (zul_test_pch, made by zul_setup_googletest, whose options
#   are the test code's: gcc refuses a header precompiled with others, and
#   -Winvalid-pch with -Werror turns that into an error);
# - the files of one executable are compiled in batches as one unit each
#   (helpers in anonymous namespaces need names of their own per target);
# - in the sanitizer and Windows builds the test code is not optimised: the
#   libraries under test keep their optimisation (and in the sanitizer build
#   every sanitizer check, while the heap checks cover what a test
#   allocates); optimising the test code, even lightly, tripled its compile
#   time in the Windows build.
function(zul_test_build_options target)
  target_precompile_headers(${target} REUSE_FROM zul_test_pch)
  zul_test_code_options(${target})
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 10)
endfunction()

# The compile options of test code, which the precompiled header shares.
function(zul_test_code_options target)
  # A fixture in an anonymous namespace is what a test file is made of; in a
  # batch its file counts as an included one, which this warning is about.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  # A few test units get -pthread from a library's flags (librsvg's); all
  # test code has it, so that one precompiled header fits every unit.
  if(NOT WIN32)
    target_compile_options(${target} PRIVATE -pthread)
  endif()
  if(ZUL_SANITIZE OR WIN32)
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

# zul_uses_screen(test...): the tests show real windows. Under wine every
# test program shares one desktop, whose activation and screen are global:
# a window of one program takes the activation from another's and covers
# its pixels. Such tests take the screen in turn; the others run beside them.
function(zul_uses_screen)
  if(CMAKE_CROSSCOMPILING)
    set_property(TEST ${ARGN} APPEND PROPERTY RESOURCE_LOCK screen)
  endif()
endfunction()

# zul_test(NAME name [SCREEN] [LIBS target...])
# One test executable from the .cpp files of this folder; ctest runs it once
# (under wine when cross-compiling, through CMAKE_CROSSCOMPILING_EMULATOR).
# SCREEN: it shows real windows under wine (see zul_uses_screen).
function(zul_test)
  cmake_parse_arguments(ARG "SCREEN" "NAME;TIMEOUT" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${ARG_NAME} ${sources})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  target_include_directories(${ARG_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/Tests)
  zul_target_options(${ARG_NAME} TEST_CODE)
  zul_test_build_options(${ARG_NAME})
  add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME} --gtest_brief=1)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  set_tests_properties(${ARG_NAME} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  if(ARG_SCREEN)
    zul_uses_screen(${ARG_NAME})
  endif()
endfunction()

# zul_bench(NAME name [HEAP_COUNTER] [LIBS target...]): a Google Benchmark
# executable (native). Every benchmark sees bench/support, which holds what
# they share (the ratio reporter and table printer, the batch timer, the run
# times, the window benchmarks' tree); HEAP_COUNTER: the program counts the C
# heap calls it makes (bench/support/HeapCallCounter.cpp stands in for glibc's
# entry points). With ZUL_BENCH_COMPILE_ONLY (the native preset) the
# benchmarks are only compiled.
function(zul_bench)
  cmake_parse_arguments(ARG "HEAP_COUNTER" "NAME" "LIBS" ${ARGN})
  if(WIN32)
    return()
  endif()
  find_package(benchmark REQUIRED)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(ARG_HEAP_COUNTER)
    list(APPEND sources ${CMAKE_SOURCE_DIR}/bench/support/HeapCallCounter.cpp)
  endif()
  if(ZUL_BENCH_COMPILE_ONLY)
    # Compiled to keep it compiling, never run: its units alone, neither
    # linked nor instrumented nor optimised (the bench preset does all that).
    add_library(${ARG_NAME} OBJECT ${sources})
    zul_target_options(${ARG_NAME} TEST_CODE)
    target_compile_options(${ARG_NAME} PRIVATE -O0 -g0)
  else()
    add_executable(${ARG_NAME} ${sources})
    zul_target_options(${ARG_NAME})
  endif()
  target_include_directories(${ARG_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/bench/support)
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()

macro(zul_setup_googletest)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  # The test framework's header, precompiled once for all test executables
  # (each one of its own cost as much as compiling a batch of tests).
  set(pch_source ${CMAKE_BINARY_DIR}/generated/zul_test_pch.cpp)
  if(NOT EXISTS ${pch_source})
    file(WRITE ${pch_source} "// The precompiled test framework header's own unit.\n")
  endif()
  add_library(zul_test_pch OBJECT ${pch_source})
  target_link_libraries(zul_test_pch PRIVATE GTest::gmock GTest::gtest)
  zul_target_options(zul_test_pch TEST_CODE)
  zul_test_code_options(zul_test_pch)
  target_precompile_headers(zul_test_pch PRIVATE <gtest/gtest.h>)
  # Like the test code, the test framework needs no optimising there.
  if(ZUL_SANITIZE OR WIN32)
    foreach(target gtest gtest_main gmock gmock_main)
      target_compile_options(${target} PRIVATE -O0)
    endforeach()
  endif()
endmacro()
