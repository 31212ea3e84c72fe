# Header-only libraries from Debian packages (libcli11-dev,
# nlohmann-json3-dev), as the targets cc_cli11 and cc_json.
#
# A native build finds them by their CMake packages. The Windows cross build
# looks only in the MinGW sysroot, which lacks them; there each one's folder
# under the build machine's /usr/include is linked into a folder of the
# build, and only that folder is searched, so that nothing else of
# /usr/include (unixODBC's sql.h above all) stands in for Windows' headers.
# CODECONVERT_HOST_INCLUDE names another folder to take them from.

set(CODECONVERT_HOST_INCLUDE /usr/include CACHE PATH
    "Where the cross build takes the header-only libraries' folders from")

function(cc_header_only target package imported folder)
  add_library(${target} INTERFACE)
  if(NOT CMAKE_CROSSCOMPILING)
    find_package(${package} REQUIRED CONFIG)
    target_link_libraries(${target} INTERFACE ${imported})
    return()
  endif()
  set(source ${CODECONVERT_HOST_INCLUDE}/${folder})
  if(NOT IS_DIRECTORY ${source})
    message(FATAL_ERROR "${source} not found: install the Debian package of ${package} on the build machine")
  endif()
  set(linked ${CMAKE_BINARY_DIR}/host-include/${target})
  file(MAKE_DIRECTORY ${linked})
  file(CREATE_LINK ${source} ${linked}/${folder} SYMBOLIC COPY_ON_ERROR)
  target_include_directories(${target} SYSTEM INTERFACE ${linked})
endfunction()

cc_header_only(cc_cli11 CLI11 CLI11::CLI11 CLI)
cc_header_only(cc_json nlohmann_json nlohmann_json::nlohmann_json nlohmann)

# nlohmann-json parsed once per build instead of once per file that includes
# it: the targets that use it reuse cc_json_pch's precompiled header
# (target_precompile_headers(... REUSE_FROM cc_json_pch)).
add_library(cc_json_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/precompiled.cpp)
target_link_libraries(cc_json_pch PRIVATE cc_json)
target_precompile_headers(cc_json_pch PRIVATE <nlohmann/json.hpp>)
