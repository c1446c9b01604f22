# The web build (emscripten): the libraries come from web/libs.sh's prefix, and small gaps of the
# web's C++ library are filled from web/include. Included by the top CMakeLists.txt instead of its
# native find_package calls.
set(SUDSY_WEB_PREFIX "${PROJECT_SOURCE_DIR}/build-web/prefix" CACHE PATH
    "Where web/libs.sh installed the web build's libraries")
list(APPEND CMAKE_FIND_ROOT_PATH "${SUDSY_WEB_PREFIX}")
list(APPEND CMAKE_PREFIX_PATH "${SUDSY_WEB_PREFIX}")
set(ENV{PKG_CONFIG_LIBDIR} "${SUDSY_WEB_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

find_package(PkgConfig REQUIRED)
find_package(GTest REQUIRED CONFIG)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
set(ZLIB_ROOT "${SUDSY_WEB_PREFIX}")

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${SUDSY_WEB_PREFIX}/include")
target_include_directories(glm::glm SYSTEM INTERFACE "${SUDSY_WEB_PREFIX}/include")
# GL comes from WebGL through emscripten; web/include stands in for the loader's header.
add_library(PkgConfig::EPOXY INTERFACE IMPORTED)

# Before the C++ library's own headers, so that the few shims there can wrap them.
include_directories(SYSTEM "${PROJECT_SOURCE_DIR}/web/include")
# Exceptions carry the game's missing-reference errors; SIMD makes painting twice as fast.
add_compile_options(-fexceptions -msimd128)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
                 "--pre-js=${PROJECT_SOURCE_DIR}/web/node-pre.js")
# What every program of the web build links: a main the runtime can find, and the few process
# calls this C library lacks or fakes.
set(SUDSY_WEB_RUNTIME "${PROJECT_SOURCE_DIR}/web/main_symbol.cpp"
                      "${PROJECT_SOURCE_DIR}/web/no_processes.cpp"
                      "${PROJECT_SOURCE_DIR}/web/process_id.cpp")
# CTest and test discovery run the programs with node; emcmake's default passes an option this
# node no longer has.
find_program(SUDSY_NODE node REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${SUDSY_NODE}")
# Programs run by node (tests, the headless game) read and write the real file system.
set(SUDSY_WEB_NODE_LINK -sNODERAWFS=1 -sEXIT_RUNTIME=1)
# The benchmarks time native code.
set(SUDSY_BENCH OFF CACHE BOOL "" FORCE)
