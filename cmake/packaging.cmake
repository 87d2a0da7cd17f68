# Debian packages of the install components, made by `cpack -G DEB` in a Release build configured
# for the prefix /usr (the deb preset: `cmake --preset deb && cmake --build --preset deb &&
# cpack --preset deb`):
#   libk-memory<SOVERSION>  the shared library and its soname link (component runtime); Debian
#                           names a library's package after its soname, libk_memory.so.1, with
#                           the underscore as a hyphen
#   libk-memory-dev         every header, the .so link, the CMake package, the pkg-config file
#                           and the static library (component dev)
#   kmem                    the tool and its gzipped man page (component kmem)
# The static library comes from a second, static build of the same sources (KMEMORY_PACKAGE_STATIC),
# made as an external project inside this build folder: its objects are compiled without the
# shared library's export definitions and answer the build-variant queries as a static build.

set(KMEMORY_DEB_MAINTAINER "The k_memory developers <k_memory@example.org>" CACHE STRING
    "The Maintainer field of the Debian packages, with a mail address")
option(KMEMORY_PACKAGE_STATIC
       "Build the static library too, in a build of its own, for the Debian -dev package" OFF)

set(KMEMORY_DEB_SOURCE k-memory)
set(KMEMORY_DEB_RELEASE 1)
set(KMEMORY_DEB_VERSION ${PROJECT_VERSION}-${KMEMORY_DEB_RELEASE})
set(KMEMORY_DEB_RUNTIME libk-memory${PROJECT_VERSION_MAJOR})
set(KMEMORY_DEB_DEV libk-memory-dev)
set(KMEMORY_DEB_TOOL kmem)

if(KMEMORY_PACKAGE_STATIC AND BUILD_SHARED_LIBS)
  include(ExternalProject)
  set(kmemory_static_dir ${PROJECT_BINARY_DIR}/static)
  set(kmemory_static_lib
      ${kmemory_static_dir}/${CMAKE_STATIC_LIBRARY_PREFIX}k_memory${CMAKE_STATIC_LIBRARY_SUFFIX})
  set(kmemory_static_args
    -DCMAKE_BUILD_TYPE:STRING=${CMAKE_BUILD_TYPE}
    -DCMAKE_CXX_COMPILER:FILEPATH=${CMAKE_CXX_COMPILER}
    -DCMAKE_CXX_FLAGS:STRING=${CMAKE_CXX_FLAGS}
    -DBUILD_SHARED_LIBS:BOOL=OFF
    -DKMEMORY_UNICODE:BOOL=${KMEMORY_UNICODE}
    -DKMEMORY_BUILD_TESTS:BOOL=OFF
    -DKMEMORY_BUILD_FUZZ:BOOL=OFF
    -DKMEMORY_BUILD_EXAMPLES:BOOL=OFF
    -DKMEMORY_BUILD_BENCHMARKS:BOOL=OFF
    -DKMEMORY_BUILD_TOOLS:BOOL=OFF
    -DKMEMORY_INSTALL:BOOL=OFF
  )
  if(CMAKE_TOOLCHAIN_FILE)
    list(APPEND kmemory_static_args -DCMAKE_TOOLCHAIN_FILE:FILEPATH=${CMAKE_TOOLCHAIN_FILE})
  endif()
  # The sources are the project's own: the build step runs each time and rebuilds what changed.
  # That build holds the library alone, and its default build step shares the parallel jobs.
  ExternalProject_Add(k_memory_static
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${kmemory_static_dir}
    CMAKE_CACHE_ARGS ${kmemory_static_args}
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${kmemory_static_lib}
    INSTALL_COMMAND ""
  )
  install(FILES ${kmemory_static_lib} DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
  set(CPACK_KMEMORY_STATIC_LIBRARY ${kmemory_static_lib})
endif()

# Each package's copyright file and Debian changelog, under share/doc/<package>. They are left
# out of a plain `cmake --install` (EXCLUDE_FROM_ALL) and go in only with a component install,
# as CPack's.
string(TIMESTAMP KMEMORY_DEB_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(kmemory_deb_doc ${PROJECT_BINARY_DIR}/deb)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.Debian.in
               ${kmemory_deb_doc}/in/changelog.Debian @ONLY)
include(${CMAKE_CURRENT_LIST_DIR}/KMemoryGzip.cmake)
if(NOT KMEMORY_GZIP)
  message(FATAL_ERROR "The Debian packages' changelog needs gzip")
endif()
kmemory_gzip(${kmemory_deb_doc}/in/changelog.Debian ${kmemory_deb_doc}/changelog.Debian.gz
             k_memory_deb_changelog)

set(kmemory_deb_components runtime dev)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${KMEMORY_DEB_RUNTIME})
set(CPACK_DEBIAN_DEV_PACKAGE_NAME ${KMEMORY_DEB_DEV})
if(KMEMORY_BUILD_TOOLS)
  list(APPEND kmemory_deb_components kmem)
  set(CPACK_DEBIAN_KMEM_PACKAGE_NAME ${KMEMORY_DEB_TOOL})
endif()
foreach(component IN LISTS kmemory_deb_components)
  string(TOUPPER ${component} upper)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright ${kmemory_deb_doc}/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_DEBIAN_${upper}_PACKAGE_NAME}
          COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${kmemory_deb_components})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${KMEMORY_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SOURCE ${KMEMORY_DEB_SOURCE})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KMEMORY_DEB_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Dependencies on the system's libraries from dpkg-shlibdeps; the shlibs file tells programs
# built against the library which package to depend on; each package depends on the exact
# version of the library package that it was built with.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps finds the library that kmem links against in the build folder (it comes in
# another package of the same build, so it has no package information yet, which CPack lets
# pass); the library's own package is named by the component dependency below.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR})
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
# The loader's cache is refreshed through dpkg's ldconfig trigger.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/triggers)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_KMEM_PACKAGE_SECTION utils)
# Descriptions: the synopsis, then the extended text in lines that fit 80 columns.
set(kmemory_deb_about
"The KMemory class owns one heap block whose size, like every offset and
length it takes, is a 64-bit byte count. It resizes the block with a fill,
finds, counts, replaces and removes bytes, byte sets, patterns and lists of
patterns, opens and cuts gaps, and moves and swaps ranges.")
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
"owned, resizable byte buffer with 64-bit sizes (shared library)
${kmemory_deb_about}
.
This package holds the shared library.")
set(CPACK_DEBIAN_DEV_DESCRIPTION
"owned, resizable byte buffer with 64-bit sizes (development files)
${kmemory_deb_about}
.
This package holds the headers, the static library, the CMake package
(find_package(k_memory)) and the pkg-config file (k_memory).")
set(CPACK_DEBIAN_KMEM_DESCRIPTION
"find, count, replace and rearrange bytes in binary files
kmem edits binary data with the k_memory library: it finds and counts bytes,
byte sets and patterns in files of any size, dumps them, and replaces,
inserts, removes and rearranges bytes.")

# Checks made when cpack runs (debian/cpack_checks.cmake).
set(CPACK_KMEMORY_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/debian/cpack_checks.cmake)

include(CPack)
cpack_add_component(runtime DISPLAY_NAME "k_memory shared library")
cpack_add_component(dev DISPLAY_NAME "k_memory development files" DEPENDS runtime)
if(KMEMORY_BUILD_TOOLS)
  cpack_add_component(kmem DISPLAY_NAME "kmem tool" DEPENDS runtime)
endif()
