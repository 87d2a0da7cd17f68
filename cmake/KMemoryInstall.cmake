# Install rules: the library with its soname links, the headers, a CMake package that gives the
# target k_memory::k_memory to find_package(k_memory CONFIG), and a pkg-config file. Each rule
# names its component, which the Debian packages follow (cmake/packaging.cmake): runtime (the
# shared library and its soname link) and dev (all the rest; kmem adds its own, kmem).

include(CMakePackageConfigHelpers)

set(KMEMORY_CMAKE_INSTALL_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/k_memory")

install(TARGETS k_memory EXPORT k_memoryTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
)
# Every public header, so that a header added to include/ is installed without a change here.
install(DIRECTORY include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev
  FILES_MATCHING PATTERN "*.h"
)

install(EXPORT k_memoryTargets
  NAMESPACE k_memory::
  DESTINATION ${KMEMORY_CMAKE_INSTALL_DIR}
  COMPONENT dev
)
configure_package_config_file(cmake/k_memoryConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/k_memoryConfig.cmake
  INSTALL_DESTINATION ${KMEMORY_CMAKE_INSTALL_DIR}
)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/k_memoryConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion
)
install(FILES
  ${CMAKE_CURRENT_BINARY_DIR}/k_memoryConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/k_memoryConfigVersion.cmake
  DESTINATION ${KMEMORY_CMAKE_INSTALL_DIR}
  COMPONENT dev
)

# pkg-config: the public definitions travel in Cflags, as they do with the CMake target. The
# prefix is taken at install time, so `cmake --install --prefix DIR` gives a file for DIR.
if(KMEMORY_UNICODE)
  set(KMEMORY_PC_CFLAGS "-DKMEMORY_UNICODE=1")
else()
  set(KMEMORY_PC_CFLAGS "-DKMEMORY_UNICODE=0")
endif()
if(NOT BUILD_SHARED_LIBS)
  string(APPEND KMEMORY_PC_CFLAGS " -DKMEMORY_STATIC")
endif()
set(KMEMORY_INSTALL_PREFIX "@KMEMORY_INSTALL_PREFIX@")  # kept for the install step
configure_file(cmake/k_memory.pc.in ${CMAKE_CURRENT_BINARY_DIR}/k_memory.pc.in @ONLY)
file(GENERATE
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/k_memory.pc.tmpl
  INPUT ${CMAKE_CURRENT_BINARY_DIR}/k_memory.pc.in
)
install(CODE "
  file(READ \"${CMAKE_CURRENT_BINARY_DIR}/k_memory.pc.tmpl\" KMEMORY_PC)
  string(REPLACE \"@KMEMORY_INSTALL_PREFIX@\" \"\${CMAKE_INSTALL_PREFIX}\" KMEMORY_PC \"\${KMEMORY_PC}\")
  file(WRITE \"${CMAKE_CURRENT_BINARY_DIR}/k_memory.pc\" \"\${KMEMORY_PC}\")
" COMPONENT dev)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/k_memory.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT dev
)
