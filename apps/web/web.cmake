# The browser build's dependencies and flags (apps/web/CMakeLists.txt): the JSON library's
# headers on their own (not the whole of /usr/include), and SDL2 with its
# image, mixer and ttf libraries and FreeType as scripts/build-web-libs built
# them from Debian's sources, under the name the window front end links.

set(SALON_WEB_LIBS "" CACHE STRING "The web libraries' directories (scripts/build-web-libs prints them)")
if(NOT SALON_WEB_LIBS)
  message(FATAL_ERROR "SALON_WEB_LIBS is not set: build with scripts/build-web")
endif()

# Exceptions as WebAssembly's own. No tail calls: clang 14 makes them wrongly
# (engine/include/engine/coroutine.h).
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
# clang 14's notes on the coroutine library of the browser's standard library
# (it has only <experimental/coroutine>), and a sequence that awaits itself
# seen as endless recursion.
target_compile_options(salon_warnings INTERFACE -Wno-deprecated-experimental-coroutine -Wno-infinite-recursion
                                                -Wno-unused-private-field)

set(SALON_JSON_INCLUDE "${CMAKE_BINARY_DIR}/json-include")
file(MAKE_DIRECTORY "${SALON_JSON_INCLUDE}")
file(CREATE_LINK /usr/include/nlohmann "${SALON_JSON_INCLUDE}/nlohmann" SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${SALON_JSON_INCLUDE}")

set(_salon_web_includes "")
set(_salon_web_archives "")
# Link order: what uses comes before what is used.
foreach(lib SDL2_ttf SDL2_mixer SDL2_image freetype SDL2)
  set(_found "")
  foreach(dir ${SALON_WEB_LIBS})
    if(EXISTS "${dir}/lib/lib${lib}.a")
      set(_found "${dir}")
    endif()
  endforeach()
  if(NOT _found)
    message(FATAL_ERROR "lib${lib}.a is in none of SALON_WEB_LIBS (${SALON_WEB_LIBS})")
  endif()
  list(APPEND _salon_web_archives "${_found}/lib/lib${lib}.a")
  if(EXISTS "${_found}/include/SDL2")
    list(APPEND _salon_web_includes "${_found}/include/SDL2")
  endif()
endforeach()
add_library(PkgConfig::SDL2 INTERFACE IMPORTED GLOBAL)
set_target_properties(PkgConfig::SDL2 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_salon_web_includes}"
                                                 INTERFACE_LINK_LIBRARIES "${_salon_web_archives}")
