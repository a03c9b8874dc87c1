# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (posix threads,
# which std::thread and GoogleTest need). Used by cmake/windows through
# scripts/windows_check.sh, by scripts/windows/build-toolchain.sh, and by the
# program's own Windows build with CMAKE_PREFIX_PATH set to that toolchain.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TOOLCHAIN_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TOOLCHAIN_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOOLCHAIN_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TOOLCHAIN_PREFIX}-windres)

# Libraries are looked for in mingw-w64's own folder and in the folders of
# CMAKE_PREFIX_PATH (the cross-built toolchain), never in the host's.
set(CMAKE_FIND_ROOT_PATH /usr/${TOOLCHAIN_PREFIX} ${CMAKE_PREFIX_PATH})
if(CMAKE_PREFIX_PATH)
  set(_tillora_pc_dirs "")
  foreach(_dir IN LISTS CMAKE_PREFIX_PATH)
    list(APPEND _tillora_pc_dirs "${_dir}/lib/pkgconfig")
  endforeach()
  string(REPLACE ";" ":" _tillora_pc_dirs "${_tillora_pc_dirs}")
  set(ENV{PKG_CONFIG_LIBDIR} "${_tillora_pc_dirs}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained .exe: no MinGW runtime DLLs to carry along.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
