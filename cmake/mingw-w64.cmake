# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (posix threads).
# ORIVEX_WINDOWS_PREFIX names the folder that scripts/windows-deps.sh installs the
# cross-built libraries into; only it and the mingw-w64 system root are searched.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ORIVEX_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ORIVEX_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORIVEX_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ORIVEX_MINGW_TRIPLET}-windres)

# Try-compiles see the same prefix as the project.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ORIVEX_WINDOWS_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${ORIVEX_MINGW_TRIPLET} ${ORIVEX_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config answers for the Windows libraries only, never for the build machine's.
if(ORIVEX_WINDOWS_PREFIX)
  set(ENV{PKG_CONFIG_LIBDIR} "${ORIVEX_WINDOWS_PREFIX}/lib/pkgconfig:/usr/${ORIVEX_MINGW_TRIPLET}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
endif()

# Programs carry their runtime (libstdc++, winpthread, libgcc) so they run under Wine without DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Tests run under Wine, through a wrapper that keeps Wine's prefix and home inside the build folder.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh;${CMAKE_BINARY_DIR}")
