# The C libraries of the browser build, from the prefix scripts/web/deps.sh made
# (BLENDORA_WEB_DEPS), as the same imported targets the desktop build finds with find_package.
set(BLENDORA_WEB_DEPS "" CACHE PATH "Prefix of the web dependency build (scripts/web/deps.sh prints it)")
if(NOT EXISTS "${BLENDORA_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "BLENDORA_WEB_DEPS (${BLENDORA_WEB_DEPS}) holds no web build of SDL2: run scripts/web/deps.sh")
endif()

function(blendora_web_lib target lib)
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION "${BLENDORA_WEB_DEPS}/lib/${lib}")
  # SDL2's headers come before emscripten's own SDL 1 headers.
  target_include_directories(${target} INTERFACE "${BLENDORA_WEB_DEPS}/include/SDL2" "${BLENDORA_WEB_DEPS}/include")
  if(ARGN)
    target_link_libraries(${target} INTERFACE ${ARGN})
  endif()
endfunction()

blendora_web_lib(ZLIB::ZLIB libz.a)
blendora_web_lib(SDL2::SDL2 libSDL2.a)
blendora_web_lib(blendora_freetype libfreetype.a ZLIB::ZLIB)
blendora_web_lib(SDL2_ttf::SDL2_ttf libSDL2_ttf.a SDL2::SDL2 blendora_freetype)
blendora_web_lib(SDL2_image::SDL2_image libSDL2_image.a SDL2::SDL2)
blendora_web_lib(SDL2_mixer::SDL2_mixer libSDL2_mixer.a SDL2::SDL2)
blendora_web_lib(box2d::box2d libbox2d.a)
blendora_web_lib(SQLite::SQLite3 libsqlite3.a)
blendora_web_lib(PNG::PNG libpng16.a ZLIB::ZLIB)

# Header-only libraries from the machine's own packages, seen through a folder that holds only them
# (the machine's /usr/include as a whole would bring its C library along).
set(BLENDORA_WEB_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${BLENDORA_WEB_HEADERS})
foreach(dir nlohmann CLI stb)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/install-deps.sh")
  endif()
  if(NOT EXISTS ${BLENDORA_WEB_HEADERS}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${BLENDORA_WEB_HEADERS}/${dir} SYMBOLIC)
  endif()
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${BLENDORA_WEB_HEADERS})
add_library(CLI11::CLI11 INTERFACE IMPORTED GLOBAL)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${BLENDORA_WEB_HEADERS})

# clang 14's libc++ has coroutines only under std::experimental (platform/shim/Coroutine.h).
add_compile_options(-Wno-deprecated-experimental-coroutine -fwasm-exceptions)
add_link_options(-fwasm-exceptions)
