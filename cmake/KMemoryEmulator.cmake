# For a cross build to another Linux architecture (the 32-bit x86, aarch64 and s390x presets):
# runs the tests natively when the machine can start the programs this toolchain makes, else
# under qemu's user-mode emulator (Debian's qemu-user-static), which the test registration and
# ctest then put in front of each test program. The emulator finds the target's dynamic loader
# and libraries under KMEMORY_EMULATOR_LIBRARY_PREFIX, which the toolchain file sets where they
# are not the host's own (/usr/aarch64-linux-gnu for aarch64; the 32-bit x86 libraries are the
# host's multiarch ones, under /).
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
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^i[3-6]86$")
    set(_kmemory_qemu_cpu i386)
  else()
    set(_kmemory_qemu_cpu ${CMAKE_SYSTEM_PROCESSOR})
  endif()
  if(NOT DEFINED KMEMORY_EMULATOR_LIBRARY_PREFIX)
    set(KMEMORY_EMULATOR_LIBRARY_PREFIX /)
  endif()
  find_program(KMEMORY_QEMU_USER NAMES qemu-${_kmemory_qemu_cpu}-static qemu-${_kmemory_qemu_cpu})
  if(NOT KMEMORY_QEMU_USER)
    message(FATAL_ERROR "k_memory: this machine cannot run ${CMAKE_SYSTEM_PROCESSOR} programs "
                        "and no qemu user-mode emulator was found (install qemu-user-static)")
  endif()
  # The suites learn that they are emulated from KMEMORY_TEST_EMULATED.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env KMEMORY_TEST_EMULATED=1
      ${KMEMORY_QEMU_USER} -L ${KMEMORY_EMULATOR_LIBRARY_PREFIX})
  message(STATUS "k_memory: tests run under ${KMEMORY_QEMU_USER} -L "
                 "${KMEMORY_EMULATOR_LIBRARY_PREFIX}")
endif()
