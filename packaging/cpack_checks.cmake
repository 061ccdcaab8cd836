# Read by cpack before it makes a package. A static build carries glibc,
# libstdc++ and ncurses inside its programs, which no distribution takes: the
# package is made from a build tree on the shared libraries.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_KORVA_STATIC)
  message(FATAL_ERROR
    "A package is made from a build on the shared libraries; configure one with "
    "-DKORVA_STATIC=OFF -DCMAKE_INSTALL_PREFIX=/usr and run cpack there.")
endif()
