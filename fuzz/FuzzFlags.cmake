# Included by the top-level CMakeLists when QX_FUZZ is on, before any library: every
# object of the tree is compiled with clang, the address and undefined-behaviour
# sanitizers and libFuzzer's coverage; only the fuzz targets link libFuzzer itself.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "QX_FUZZ needs clang (libFuzzer): configure a tree of its own with -DCMAKE_CXX_COMPILER=clang++")
endif()
if(QX_SANITIZE)
  message(FATAL_ERROR "QX_FUZZ brings its own sanitizers; leave QX_SANITIZE off")
endif()
set(QX_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(QX_BUILD_BENCH OFF CACHE BOOL "" FORCE)
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
