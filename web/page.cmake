# The web build's two programs: `sudsy` under node (headless and autoplay, on the real file system)
# and `sudsy_page`, the game in a page (web/index.html loads it).
target_link_options(sudsy PRIVATE ${SUDSY_WEB_NODE_LINK})

set(SUDSY_WEB_DATA "${PROJECT_BINARY_DIR}/web-data" CACHE PATH
    "The data folder the page preloads: scenes, settings and cut-down fonts (web/site.sh fills it)")
add_executable(sudsy_page main.cpp)
target_compile_options(sudsy_page PRIVATE ${SUDSY_WARNINGS})
target_link_libraries(sudsy_page PRIVATE sudsy_app)
target_link_options(sudsy_page PRIVATE
    -sENVIRONMENT=web -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -lidbfs.js
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=[\"$autoResumeAudioContext\",\"$dynCall\"]"
    -sEXPORTED_RUNTIME_METHODS=[FS] "--pre-js=${PROJECT_SOURCE_DIR}/web/page-pre.js"
    "--preload-file=${SUDSY_WEB_DATA}@/sudsy")
set_target_properties(sudsy_page PROPERTIES
    LINK_DEPENDS "${PROJECT_SOURCE_DIR}/web/page-pre.js;${SUDSY_WEB_DATA}.stamp")
