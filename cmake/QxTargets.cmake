# Helpers shared by every CMakeLists of the tree.

# Folders are added only once they hold a CMakeLists.txt, so a library can be
# brought up step by step without breaking the tree.
macro(qx_add_subdirectory dir)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endmacro()

set(QX_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)

if(QX_SANITIZE)
  # GCC 12 reports false "maybe uninitialized" warnings in instrumented code.
  add_compile_options(${QX_SANITIZER_FLAGS} -Wno-maybe-uninitialized)
  add_link_options(-fsanitize=address,undefined)
endif()

# Our own code: all warnings; errors with QX_WERROR (scripts/build and CI set it). A
# plain build leaves them warnings: another compiler, or GCC at -O3, reports false
# positives that must not stop a packager's or a user's build.
set(QX_WARNING_FLAGS -Wall -Wextra -Wpedantic)
if(QX_WERROR)
  list(APPEND QX_WARNING_FLAGS -Werror -Wno-error=deprecated-declarations)
endif()

function(qx_warnings target)
  target_compile_options(${target} PRIVATE ${QX_WARNING_FLAGS})
  if(QX_SANITIZE)
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
  endif()
endfunction()

# A shared library of the stand-in host platform.
function(qx_platform_library target)
  add_library(${target} SHARED ${ARGN})
  qx_warnings(${target})
  target_link_libraries(${target} PUBLIC qxhost_api)
endfunction()

# A GoogleTest suite; tests run headless, with a fixed locale and a private runtime folder.
function(qx_test target)
  add_executable(${target} ${ARGN})
  qx_warnings(${target})
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gmock)
  set(_env "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;LC_ALL=C.UTF-8;QX_SOURCE_DIR=${CMAKE_SOURCE_DIR};QX_BINARY_DIR=${CMAKE_BINARY_DIR}")
  if(QX_SANITIZE)
    list(APPEND _env "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1" "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  endif()
  include(GoogleTest)
  gtest_discover_tests(${target} PROPERTIES ENVIRONMENT "${_env}" DISCOVERY_TIMEOUT 60)
  # The suite's folder names its libraries after this call: choose its precompiled
  # header once the folder is read.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL qx_test_build_speedups ${target})")
endfunction()

# Build time of the suites (docs/building.md).
# - Batches: a suite's files are compiled QX_TEST_UNITY_BATCH at a time as one
#   translation unit, so the test framework's headers and templates are compiled once a
#   batch. Names local to a file (anonymous namespace, static) share the batch: they
#   must differ between the files of one suite folder. A clash is a compile error
#   ("redefinition of ..."); rename the newer name. A file that cannot share a batch is
#   marked with the source property SKIP_UNITY_BUILD_INCLUSION. Only test suites are
#   batched: the libraries compile file by file, so a header that misses an include
#   still fails to build.
# - Precompiled headers: every suite reuses one of two that tests/support builds, the
#   test framework and the standard library, with Qt Widgets on top for the suites that
#   link Qt. A suite must compile with the flags of its header: when it adds
#   its own options, GCC refuses the header and -Winvalid-pch stops the build.
# - Optimisation: the suites' own code is compiled with QX_TEST_OPTIMIZE (-Og: half the
#   compile time of -O2, and sanitizer reports stay exact); the code under test keeps the
#   tree's level, as do the ThreadSanitizer programs, which compile their sources
#   themselves.
set(QX_TEST_UNITY_BATCH 8 CACHE STRING "Test files compiled as one translation unit (1: each file alone; 0: all files of a suite)")
set(QX_TEST_OPTIMIZE -Og CACHE STRING "Optimisation of the test suites' own code (empty: the build type's)")
set(QX_TEST_PCH_HEADERS
  <gtest/gtest.h>
  <algorithm> <atomic> <chrono> <cstdint> <cstdio> <cstdlib> <cstring> <filesystem> <fstream>
  <functional> <map> <memory> <mutex> <optional> <set> <sstream> <string> <string_view> <thread>
  <utility> <vector>)
set(QX_TEST_GUI_PCH_HEADERS ${QX_TEST_PCH_HEADERS}
  <QAbstractButton> <QApplication> <QComboBox> <QLabel> <QLineEdit> <QMessageBox> <QPushButton>
  <QStringList> <QTimer> <QWidget>)

# The options every suite and its precompiled header share.
function(qx_test_options target)
  if(QX_TEST_OPTIMIZE)
    target_compile_options(${target} PRIVATE ${QX_TEST_OPTIMIZE})
  endif()
endfunction()

function(qx_test_build_speedups target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QX_TEST_UNITY_BATCH})
  qx_test_options(${target})
  # A suite that links Qt directly compiles with Qt's definitions and -fPIC: it takes
  # the header built with Qt Widgets; one that links only a part of Qt (Core, Gui)
  # compiles with other definitions again and goes without a precompiled header.
  get_target_property(_libs ${target} LINK_LIBRARIES)
  set(_pch qxtest_pch)
  foreach(_qt Qt6::Gui Qt6::Core Qt6::Test)
    if(_qt IN_LIST _libs)
      set(_pch "")
    endif()
  endforeach()
  if("Qt6::Widgets" IN_LIST _libs)
    set(_pch qxtest_gui_pch)
  endif()
  if(_pch)
    target_precompile_headers(${target} REUSE_FROM ${_pch})
  endif()
endfunction()
