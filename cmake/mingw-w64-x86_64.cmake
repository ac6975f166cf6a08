# Cross-compiling for 64-bit Windows with Debian's g++-mingw-w64-x86-64:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DMOJI_TESTS=OFF \
#     -DFREETYPE_LIBRARY=... -DFREETYPE_INCLUDE_DIR_ft2build=... -DFREETYPE_INCLUDE_DIR_freetype2=...
# (scripts/build-windows.sh does this, with the static FreeType that
# scripts/build-freetype-windows.sh builds from Debian's source package with
# this same file; -DMOJI_TOOLS=OFF builds the programs without the tools and
# needs no FreeType).
#
# The compiler is the one of the "posix" thread model: mojicad's copy mode
# runs its workers on std::thread, which this compiler's "win32" variant
# does not have; the POSIX threads it links in (winpthreads) are linked
# statically like the rest. Naming it here keeps the build independent of
# the machine's update-alternatives choice.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MOJI_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MOJI_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MOJI_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${MOJI_MINGW_PREFIX}-windres)
set(CMAKE_AR ${MOJI_MINGW_PREFIX}-ar CACHE FILEPATH "Archiver")
set(CMAKE_RANLIB ${MOJI_MINGW_PREFIX}-ranlib CACHE FILEPATH "Archive indexer")

set(CMAKE_FIND_ROOT_PATH /usr/${MOJI_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Statically linked: the .exe files need no DLL of the compiler's runtime
# beside them, only the system's own.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
