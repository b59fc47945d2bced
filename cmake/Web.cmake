# The browser build: the game as index.html, blendora.js, blendora.wasm and the asset parts.
# The assets are baked by a desktop build of the baker (BLENDORA_WEB_BAKED_ASSETS) and packed
# into parts the page fetches: what the splash and the first level need before the game starts,
# the ingredient frame sets after it (tools/web/pack_assets.py).
set(BLENDORA_WEB_BAKED_ASSETS "" CACHE PATH "Folder of baked assets (a desktop build's assets/)")
if(NOT EXISTS "${BLENDORA_WEB_BAKED_ASSETS}/.baked")
  message(FATAL_ERROR "BLENDORA_WEB_BAKED_ASSETS (${BLENDORA_WEB_BAKED_ASSETS}) holds no baked assets")
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(web_dir ${CMAKE_SOURCE_DIR}/src/platform/web)
target_compile_definitions(blendora_platform PRIVATE BLENDORA_VIDEO_DECODER_MODULE="")

add_executable(blendora src/app/main.cpp)
target_link_libraries(blendora PRIVATE blendora_app)
set_target_properties(blendora PROPERTIES SUFFIX ".js")
target_link_options(blendora PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sMAXIMUM_MEMORY=512MB -sTOTAL_STACK=2MB
  -sENVIRONMENT=web -sEXIT_RUNTIME=0 -lidbfs.js
  -sEXPORTED_RUNTIME_METHODS=[FS,IDBFS,addRunDependency,removeRunDependency,UTF8ToString,stringToUTF8,lengthBytesUTF8]
  -sEXPORTED_FUNCTIONS=[_main,_malloc,_free]
  # SDL2's audio and timers call these (its audio context resumes at the first gesture).
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${web_dir}/library_funcs.json
  --pre-js ${web_dir}/pre.js)
set_property(TARGET blendora APPEND PROPERTY LINK_DEPENDS ${web_dir}/pre.js)

set(pack ${CMAKE_BINARY_DIR}/assets-packed)
file(GLOB_RECURSE baked CONFIGURE_DEPENDS ${BLENDORA_WEB_BAKED_ASSETS}/*)
add_custom_command(
  OUTPUT ${pack}/.packed
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/web/pack_assets.py
          --assets ${BLENDORA_WEB_BAKED_ASSETS} --out ${pack}
  COMMAND ${CMAKE_COMMAND} -E touch ${pack}/.packed
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/web/pack_assets.py ${baked}
  COMMENT "Packing the assets into parts for the page")
add_custom_target(blendora_web_assets ALL DEPENDS ${pack}/.packed)
add_custom_command(TARGET blendora POST_BUILD
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/web/pack_assets.py
          --split-wasm ${CMAKE_BINARY_DIR}/blendora.wasm --out ${CMAKE_BINARY_DIR}/wasm
  COMMAND ${CMAKE_COMMAND} -E copy ${web_dir}/index.html ${CMAKE_BINARY_DIR}/index.html)
add_dependencies(blendora blendora_web_assets)
