# Cross build for 64-bit Windows with Debian's mingw-w64 (posix threads flavour).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QE_MINGW x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${QE_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QE_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${QE_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QE_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Static zlib, so the executable needs no DLL beside it.
set(ZLIB_LIBRARY /usr/${QE_MINGW}/lib/libz.a CACHE FILEPATH "")
set(ZLIB_INCLUDE_DIR /usr/${QE_MINGW}/include CACHE PATH "")

# CTest runs every Windows executable through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh)
