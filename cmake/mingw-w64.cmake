# Cross-compiles for 64-bit Windows with the posix-thread flavour of mingw-w64.
set(VELARO_ARCH x64)
set(VELARO_TRIPLE x86_64-w64-mingw32)
# The compiler family of the host's libraries, for the MSVC-mode compiles.
set(VELARO_MSVC_TARGET x86_64-pc-windows-msvc)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
