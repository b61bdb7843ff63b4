# Cross-compiles for 32-bit Windows with the posix-thread flavour of mingw-w64.
set(VELARO_ARCH x86)
set(VELARO_TRIPLE i686-w64-mingw32)
set(VELARO_MSVC_TARGET i686-pc-windows-msvc)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
