# Read by cpack before it makes packages (CPACK_PROJECT_CONFIG_FILE): a Debian package is made
# only from a build configured for it, so that its files, search paths and -dev contents are
# those of the system's folders.
if(CPACK_GENERATOR STREQUAL "DEB")
  if(NOT CPACK_KMEMORY_INSTALL_PREFIX STREQUAL "/usr")
    message(FATAL_ERROR "Debian packages need a build configured with "
            "-DCMAKE_INSTALL_PREFIX=/usr (the deb preset), not ${CPACK_KMEMORY_INSTALL_PREFIX}")
  endif()
  if(NOT CPACK_KMEMORY_STATIC_LIBRARY)
    message(FATAL_ERROR "The -dev package holds the static library: configure the shared build "
            "with -DKMEMORY_PACKAGE_STATIC=ON (the deb preset)")
  endif()
endif()
