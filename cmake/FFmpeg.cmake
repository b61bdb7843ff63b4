# FFmpeg for the player library: static libraries cross-built once per source
# version and configuration by scripts/build-ffmpeg into a cache outside the
# clone (a second build folder or clone reuses them), linked into RVPlayer.dll,
# so that no FFmpeg DLL is ever looked up along the host's DLL search path.
#   target: ffmpeg_static (include folder + the five libraries + their Windows imports)
if(VELARO_TRIPLE MATCHES "^x86_64")
  set(velaro_ffmpeg_arch x64)
else()
  set(velaro_ffmpeg_arch x86)
endif()
set(velaro_ffmpeg_script ${CMAKE_SOURCE_DIR}/scripts/build-ffmpeg)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${velaro_ffmpeg_script})
execute_process(COMMAND ${velaro_ffmpeg_script} --arch ${velaro_ffmpeg_arch}
                RESULT_VARIABLE velaro_ffmpeg_result)
if(NOT velaro_ffmpeg_result EQUAL 0)
  message(FATAL_ERROR "scripts/build-ffmpeg --arch ${velaro_ffmpeg_arch} failed")
endif()
execute_process(COMMAND ${velaro_ffmpeg_script} --arch ${velaro_ffmpeg_arch} --print-dir
                OUTPUT_VARIABLE VELARO_FFMPEG_DIR OUTPUT_STRIP_TRAILING_WHITESPACE)
message(STATUS "FFmpeg: ${VELARO_FFMPEG_DIR}")

add_library(ffmpeg_static INTERFACE)
target_include_directories(ffmpeg_static SYSTEM INTERFACE ${VELARO_FFMPEG_DIR}/include)
# Order matters for static linking: users before what they use.
target_link_libraries(ffmpeg_static INTERFACE
  ${VELARO_FFMPEG_DIR}/lib/libavformat.a
  ${VELARO_FFMPEG_DIR}/lib/libavcodec.a
  ${VELARO_FFMPEG_DIR}/lib/libswscale.a
  ${VELARO_FFMPEG_DIR}/lib/libswresample.a
  ${VELARO_FFMPEG_DIR}/lib/libavutil.a
  ws2_32 bcrypt ole32 user32)
# The notice and the source offer go with the library (installer, zip).
set(VELARO_FFMPEG_LICENSE ${VELARO_FFMPEG_DIR}/COPYING.LGPLv2.1)
