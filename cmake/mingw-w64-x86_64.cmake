# Cross-compiling for 64-bit Windows with Debian's mingw-w64.
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# The -posix compilers: the default win32 thread model lacks std::thread and std::mutex.
# Everything is linked statically so the executables run under wine (or on Windows)
# without the mingw runtime DLLs beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLE}-windres)

# Headers and libraries of the target come from the mingw sysroot only; programs
# (pkg-config, code generators) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Libraries built for Windows (SDL 1.2, SDL_image, SDL_ttf, RE2 for the program) are
# found by pkg-config under ORVANE_MINGW_PREFIX alone, never the build machine's own.
# --define-prefix lets an unpacked tree (MSYS2's mingw64/, say) sit anywhere.
set(ORVANE_MINGW_PREFIX /usr/${MINGW_TRIPLE} CACHE PATH "Root of the libraries built for Windows")
list(APPEND CMAKE_FIND_ROOT_PATH ${ORVANE_MINGW_PREFIX})
# The compiler checks' projects read this file again and share the environment: they
# must see the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ORVANE_MINGW_PREFIX)
set(ENV{PKG_CONFIG_LIBDIR} "${ORVANE_MINGW_PREFIX}/lib/pkgconfig:${ORVANE_MINGW_PREFIX}/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
# --static: the program links static archives (SDL's DLL through its import
# library), so each library's private dependencies (FreeType below SDL_ttf;
# winmm, dxguid below SDL) belong on the link line too.
set(PKG_CONFIG_ARGN --define-prefix --static)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test executables run under wine64 when it is there (Debian keeps it outside PATH).
find_program(ORVANE_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(ORVANE_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ORVANE_WINE64})
endif()
