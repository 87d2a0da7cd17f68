# For a cross build to another Linux architecture (the 32-bit x86 preset): runs the tests
# natively when the machine can start the programs this toolchain makes, else under qemu's
# user-mode emulator (qemu-i386-static -L /, Debian's qemu-user-static), which the test
# registration and ctest then put in front of each test program.
set(_kmemory_probe_dir ${CMAKE_BINARY_DIR}/native_probe)
file(WRITE ${_kmemory_probe_dir}/probe.cpp "int main() { return 0; }\n")
try_compile(_kmemory_probe_built ${_kmemory_probe_dir}/build ${_kmemory_probe_dir}/probe.cpp
            COPY_FILE ${_kmemory_probe_dir}/probe)
set(_kmemory_probe_result 1)
if(_kmemory_probe_built)
  execute_process(COMMAND ${_kmemory_probe_dir}/probe RESULT_VARIABLE _kmemory_probe_result
                  OUTPUT_QUIET ERROR_QUIET)
endif()
if(_kmemory_probe_result STREQUAL "0" AND NOT KMEMORY_FORCE_EMULATOR)
  message(STATUS "k_memory: this machine runs ${CMAKE_SYSTEM_PROCESSOR} programs natively")
else()
  find_program(KMEMORY_QEMU_USER NAMES qemu-${CMAKE_SYSTEM_PROCESSOR}-static qemu-i386-static
               qemu-i386)
  if(NOT KMEMORY_QEMU_USER)
    message(FATAL_ERROR "k_memory: this machine cannot run ${CMAKE_SYSTEM_PROCESSOR} programs "
                        "and no qemu user-mode emulator was found (install qemu-user-static)")
  endif()
  # The suites learn that they are emulated from KMEMORY_TEST_EMULATED.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env KMEMORY_TEST_EMULATED=1
      ${KMEMORY_QEMU_USER} -L /)
  message(STATUS "k_memory: tests run under ${KMEMORY_QEMU_USER}")
endif()
