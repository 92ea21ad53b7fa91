# The browser build, under emscripten (scripts/build-web configures it).
# Header-only libraries come from their Debian packages through a folder of links: the system's
# include folder itself would bring glibc's headers in. Bullet and Recast/Detour are the ones
# scripts/build-web compiled from Debian's source packages; WebGL2 and the page's canvas stand in
# for SDL and EGL, and emscripten's own OpenAL (on Web Audio) for OpenAL Soft.
if(NOT CW_WEB_BULLET OR NOT EXISTS ${CW_WEB_BULLET}/lib/libBulletDynamics.a)
  message(FATAL_ERROR "CW_WEB_BULLET must name the folder scripts/build-web built Bullet into")
endif()
if(NOT CW_WEB_RECAST OR NOT EXISTS ${CW_WEB_RECAST}/lib/libDetourCrowd.a)
  message(FATAL_ERROR "CW_WEB_RECAST must name the folder scripts/build-web built Recast/Detour into")
endif()
if(NOT CW_WEB_OUTPUT)
  set(CW_WEB_OUTPUT ${CMAKE_BINARY_DIR}/page)
endif()

set(_links ${CMAKE_BINARY_DIR}/system-headers)
file(MAKE_DIRECTORY ${_links})
foreach(lib glm nlohmann)
  if(NOT EXISTS /usr/include/${lib})
    message(FATAL_ERROR "/usr/include/${lib} is missing: run scripts/setup-deps")
  endif()
  file(CREATE_LINK /usr/include/${lib} ${_links}/${lib} SYMBOLIC)
endforeach()
add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm INTERFACE ${_links})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${_links})

set(CW_BULLET_INCLUDE_DIRS ${CW_WEB_BULLET}/source/src)
target_link_libraries(cw_bullet INTERFACE
  ${CW_WEB_BULLET}/lib/libBulletDynamics.a ${CW_WEB_BULLET}/lib/libBulletCollision.a ${CW_WEB_BULLET}/lib/libLinearMath.a)

# Recast/Detour as scripts/build-web built it: the engine's lookups find these and search no further.
set(RECAST_INCLUDE_DIR ${CW_WEB_RECAST}/include CACHE PATH "" FORCE)
set(RECAST_LIBRARY ${CW_WEB_RECAST}/lib/libRecast.a CACHE FILEPATH "" FORCE)
set(DETOUR_LIBRARY ${CW_WEB_RECAST}/lib/libDetour.a CACHE FILEPATH "" FORCE)
set(DETOUR_CROWD_LIBRARY ${CW_WEB_RECAST}/lib/libDetourCrowd.a CACHE FILEPATH "" FORCE)

# Data errors are exceptions. WebAssembly's own exceptions cost nothing until a throw; emscripten's
# JavaScript ones send every call that may unwind through a JavaScript wrapper.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
# The same code generation as the libraries scripts/build-web compiled (optimisation, WebAssembly
# features), for compiling and linking.
if(NOT CW_WEB_CODEGEN)
  message(FATAL_ERROR "CW_WEB_CODEGEN must give the code generation flags scripts/build-web built the libraries with")
endif()
set(CMAKE_CXX_FLAGS_RELEASE "${CW_WEB_CODEGEN} -DNDEBUG")
target_link_options(cw_platform_libs INTERFACE -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -lopenal)

# The page: index.html (the shell), the program's .js and .wasm, and the assets packed with the
# fonts the interface uses into one .data file, all in CW_WEB_OUTPUT.
function(cw_web_page target)
  file(GLOB_RECURSE _assets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
  set(_shell ${CMAKE_SOURCE_DIR}/engine/platform/web/shell.html)
  set(_fonts /usr/share/fonts/truetype/dejavu)
  set_target_properties(${target} PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${CW_WEB_OUTPUT}
    LINK_DEPENDS "${_assets};${_shell}")
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
    -sEXPORTED_RUNTIME_METHODS=ccall -sMINIFY_HTML=0
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
    "SHELL:--preload-file ${_fonts}/DejaVuSans.ttf@${_fonts}/DejaVuSans.ttf"
    "SHELL:--preload-file ${_fonts}/DejaVuSans-Bold.ttf@${_fonts}/DejaVuSans-Bold.ttf")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy ${_shell} ${CW_WEB_OUTPUT}/index.html)
endfunction()
