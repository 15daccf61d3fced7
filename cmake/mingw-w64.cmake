# Cross-compiling for 64-bit Windows with MinGW-w64 (posix threads, so that
# std::thread, std::mutex and std::condition_variable work), run under Wine.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VORLAPAN_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VORLAPAN_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VORLAPAN_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${VORLAPAN_MINGW}-windres)
# Resource scripts are UTF-8, like every other source.
set(CMAKE_RC_FLAGS_INIT "-c 65001")

# One self-contained exe: libgcc, libstdc++ and winpthread linked in.
# GCC 12 in C++23 mode defines std::type_info::operator== inline (constexpr)
# while the static libstdc++ still carries its out-of-line copy in tinfo.o,
# which every type_info comparison pulls in through type_info::__equal; the
# two copies are the same function, so the linker may keep either.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--allow-multiple-definition")

set(CMAKE_FIND_ROOT_PATH /usr/${VORLAPAN_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest runs the Windows test executables through Wine.
get_filename_component(VORLAPAN_SOURCE_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${VORLAPAN_SOURCE_ROOT}/scripts/wine-run)
