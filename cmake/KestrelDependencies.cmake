# Every third-party library comes from Debian packages (kestrel.sh installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(fmt REQUIRED)
find_package(spdlog REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(CLI11 REQUIRED)
find_package(SQLite3 REQUIRED)
if(KESTREL_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(KESTREL_BUILD_BENCH)
  find_package(benchmark QUIET)
endif()

# Every engine part is built and links these, so a missing one stops the configure by name
# (./kestrel.sh installs them all). Bullet's CMake package is broken on Debian; pkg-config works.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(ENET REQUIRED IMPORTED_TARGET libenet)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)

# Recast/Detour ship no pkg-config file: find the headers and libraries by name.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation)
foreach(lib Recast Detour DetourCrowd DetourTileCache)
  find_library(${lib}_LIBRARY ${lib})
  if(NOT ${lib}_LIBRARY OR NOT RECAST_INCLUDE_DIR)
    message(FATAL_ERROR "Recast/Detour (${lib}) not found: install librecast-dev")
  endif()
  if(NOT TARGET Recast::${lib})
    add_library(Recast::${lib} UNKNOWN IMPORTED)
    set_target_properties(Recast::${lib} PROPERTIES
      IMPORTED_LOCATION ${${lib}_LIBRARY}
      INTERFACE_INCLUDE_DIRECTORIES ${RECAST_INCLUDE_DIR})
  endif()
endforeach()

# Dear ImGui is a static archive with its own pkg-config file; the SDL2/OpenGL3 backends are
# compiled from the packaged sources where present.
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
