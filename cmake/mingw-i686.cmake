# mingw-w64 for 32-bit Windows (posix threads): the program as it ships.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(HREFMEND_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
