# Shared part of the cross toolchains: Debian's cross compilers (or clang
# with --target) and the multiarch libraries under /usr/lib/<multiarch>.
# Set before including: FERROWICK_TRIPLE (the compiler's triple),
# FERROWICK_MULTIARCH (Debian's library folder), FERROWICK_PROCESSOR, and
# FERROWICK_COMPILER (gcc or clang). The programs run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${FERROWICK_PROCESSOR})
set(CMAKE_LIBRARY_ARCHITECTURE ${FERROWICK_MULTIARCH})
if(FERROWICK_COMPILER STREQUAL "clang")
  set(CMAKE_CXX_COMPILER clang++)
  set(CMAKE_CXX_COMPILER_TARGET ${FERROWICK_TRIPLE})
else()
  set(CMAKE_CXX_COMPILER ${FERROWICK_TRIPLE}-g++)
endif()
# Static programs need no target loader or libraries at run time.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# Read after project(), where the platform's defaults would undo it.
set(CMAKE_PROJECT_INCLUDE ${CMAKE_CURRENT_LIST_DIR}/static-libraries.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${FERROWICK_PROCESSOR})
# Target libraries only; the host's programs.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
