# Cross build for 64-bit Windows with Debian's mingw-w64 (package
# g++-mingw-w64-x86-64-posix). The programs are linked statically, so the
# .exe files run on a bare Windows without the compiler's DLLs.
#
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
#         -DQMC_BUILD_GUI=OFF -DQMC_WITH_SETTINGS=OFF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QMC_MINGW_PREFIX x86_64-w64-mingw32)
# The -posix variant: std::thread and friends need the POSIX thread model.
set(CMAKE_C_COMPILER ${QMC_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QMC_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${QMC_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QMC_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Headers of the build machine (/usr/include) would clash with the Windows
# ones: a header-only library such as CLI11 is handed in by its own folder
# (scripts/windows.sh passes -DCLI11_INCLUDE_DIR).
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Lets CMake run the test programs (test discovery, ctest) under Wine.
# WINEPREFIX and WINEDEBUG come from the environment.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(QMC_WINE NAMES wine64 wine)
  if(QMC_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${QMC_WINE})
  endif()
endif()
