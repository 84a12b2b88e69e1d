# cmake -DROOT=<checkout> -P CheckPlatformSeams.cmake
# Fails when ImGui is included outside the UI and render folders (and the UI's own tests), or when a
# public engine header names an SDL type: the app reaches both through ImGuiLayer, UiImGui.h and
# PlatformEvent, so a new overlay cannot quietly tie the game to either library.
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<checkout> -P CheckPlatformSeams.cmake")
endif()

set(failures)

file(GLOB_RECURSE sources RELATIVE ${ROOT}
  ${ROOT}/src/*.h ${ROOT}/src/*.cpp ${ROOT}/apps/*.h ${ROOT}/apps/*.cpp
  ${ROOT}/tests/*.h ${ROOT}/tests/*.cpp ${ROOT}/bench/*.h ${ROOT}/bench/*.cpp)
foreach(file ${sources})
  if(file MATCHES "^src/platform/(ui|render)/" OR file MATCHES "^tests/platform/ui/")
    continue()
  endif()
  file(STRINGS ${ROOT}/${file} hits REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](backends/)?imgui")
  foreach(hit ${hits})
    list(APPEND failures "${file}: ${hit} (draw through platform/ui/ImGuiLayer.h or UiImGui.h)")
  endforeach()
endforeach()

file(GLOB_RECURSE headers RELATIVE ${ROOT} ${ROOT}/src/platform/*.h)
foreach(file ${headers})
  file(STRINGS ${ROOT}/${file} lines REGEX "SDL")
  foreach(line ${lines})
    # Comments may name SDL (what a native handle is); code may not.
    string(REGEX REPLACE "//.*$" "" code "${line}")
    if(code MATCHES "SDL")
      list(APPEND failures "${file}: ${line} (keep SDL in .cpp files, behind PlatformEvent or an opaque handle)")
    endif()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "ImGui or SDL past the platform's seams:\n  ${text}")
endif()
message(STATUS "ImGui stays in platform/ui and platform/render; no public engine header names SDL")
