# Cross-building for 64-bit Windows with Debian's mingw-w64 (the posix thread model, which
# std::thread and the standard library's locks need). Used for Qt's own cross build and, chained
# from Qt's toolchain file, for the program's.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TURING_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TURING_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TURING_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TURING_MINGW}-windres)
# Libraries, headers and packages come only from the Windows side; programs from the host.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${TURING_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
