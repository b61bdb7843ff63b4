# The one project version (project(... VERSION) in the top CMakeLists.txt) in
# every module we ship: a VERSIONINFO resource per module, and VelaroVersion.h
# for the programs that print it.
set(VELARO_PRODUCT_NAME "Velaro 双屏互动")
set(VELARO_VERSION_COMMAS
    "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
if(PROJECT_VERSION_TWEAK)
  set(VELARO_VERSION_COMMAS
      "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},${PROJECT_VERSION_TWEAK}")
endif()

set(velaro_version_dir ${CMAKE_BINARY_DIR}/version)
file(CONFIGURE OUTPUT ${velaro_version_dir}/VelaroVersion.h CONTENT [[
// Made by cmake/VersionInfo.cmake from the project version.
#pragma once
#define VELARO_VERSION_TEXT L"@PROJECT_VERSION@"
#define VELARO_VERSION_NARROW "@PROJECT_VERSION@"
]] @ONLY)
add_library(velaro_version INTERFACE)
target_include_directories(velaro_version INTERFACE ${velaro_version_dir})

# velaro_version_resource(target "file description")
function(velaro_version_resource target description)
  get_target_property(type ${target} TYPE)
  get_target_property(output ${target} OUTPUT_NAME)
  if(NOT output)
    set(output ${target})
  endif()
  if(type STREQUAL "EXECUTABLE")
    set(VI_FILETYPE VFT_APP)
    set(VI_FILENAME "${output}.exe")
  else()
    set(VI_FILETYPE VFT_DLL)
    set(VI_FILENAME "${output}.dll")
  endif()
  set(VI_DESCRIPTION "${description}")
  set(VI_INTERNAL "${output}")
  set(rc ${velaro_version_dir}/${target}.version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/VersionInfo.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
