# The web build's two programs: `sudsy` under node (headless and autoplay, on the real file system)
# and `sudsy_page`, the game in a page (web/index.html loads it).
# With a shebang and the executable bit, tests and scripts start it as they start the native one.
target_sources(sudsy PRIVATE ${SUDSY_WEB_RUNTIME})
target_link_options(sudsy PRIVATE ${SUDSY_WEB_NODE_LINK}
                    "--extern-pre-js=${PROJECT_SOURCE_DIR}/web/node-shebang.js")
add_custom_command(TARGET sudsy POST_BUILD COMMAND chmod +x $<TARGET_FILE:sudsy>)

set(SUDSY_WEB_DATA "${PROJECT_BINARY_DIR}/web-data" CACHE PATH
    "The data folder the page preloads: scenes, settings and cut-down fonts (web/site.sh fills it)")
add_executable(sudsy_page main.cpp ${SUDSY_WEB_RUNTIME})
target_compile_options(sudsy_page PRIVATE ${SUDSY_WARNINGS})
target_link_libraries(sudsy_page PRIVATE sudsy_app)
target_link_options(sudsy_page PRIVATE
    -sENVIRONMENT=web -lidbfs.js
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_SOURCE_DIR}/web/page-library-funcs.json"
    -sEXPORTED_RUNTIME_METHODS=[FS] "--pre-js=${PROJECT_SOURCE_DIR}/web/page-pre.js"
    "--preload-file=${SUDSY_WEB_DATA}@/sudsy")
set_target_properties(sudsy_page PROPERTIES
    LINK_DEPENDS "${PROJECT_SOURCE_DIR}/web/page-pre.js;${SUDSY_WEB_DATA}.stamp")
