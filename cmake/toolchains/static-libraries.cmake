# Static programs link the static form of every library found.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
