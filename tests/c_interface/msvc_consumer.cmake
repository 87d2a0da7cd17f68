# The C interface's checks as an MSVC-ABI program: c_checks.c and msvc_consumer_main.c compiled
# by clang for the *-pc-windows-msvc target of the DLL's width, freestanding, and linked by
# lld-link with the DLL's import library and MinGW's kernel32 import library only (no C
# runtime of either kind). It proves that the DLL exports the C names, undecorated and cdecl on
# 32 bits, as a program of the MSVC world links and calls them. Run under Wine like the suites.

# A static build has no DLL to call. lld-link comes with lld, which the Windows builds link with.
get_target_property(kmemory_library_type k_memory TYPE)
if(NOT kmemory_library_type STREQUAL "SHARED_LIBRARY")
  return()
endif()
find_program(KMEMORY_LLD_LINK NAMES lld-link lld-link-14 REQUIRED)

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(kmemory_msvc_triple i686-pc-windows-msvc)
  # stdcall by default, as MSVC's /Gz: the calls into the DLL are right only because the
  # header declares them cdecl.
  set(kmemory_msvc_compile_options -mrtd)
  # MinGW's import objects carry no SEH table, which lld-link otherwise demands on 32 bits.
  set(kmemory_msvc_link_options /safeseh:no)
else()
  set(kmemory_msvc_triple x86_64-pc-windows-msvc)
  set(kmemory_msvc_compile_options)
  set(kmemory_msvc_link_options)
endif()

set(kmemory_msvc_dir ${CMAKE_CURRENT_BINARY_DIR}/msvc_consumer)
file(MAKE_DIRECTORY ${kmemory_msvc_dir})
set(kmemory_msvc_exe ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/k_memory_c_msvc_consumer.exe)
set(kmemory_msvc_objects)
foreach(source msvc_consumer_main c_checks)
  set(object ${kmemory_msvc_dir}/${source}.obj)
  add_custom_command(
    OUTPUT ${object}
    COMMAND ${CMAKE_C_COMPILER} --target=${kmemory_msvc_triple} ${kmemory_msvc_compile_options} -ffreestanding
            -fno-stack-protector -O2 -std=c99 -Wall -Wextra -Wpedantic -Werror
            -DKMEMORY_UNICODE=$<BOOL:${KMEMORY_UNICODE}>
            -I${PROJECT_SOURCE_DIR}/include -I${CMAKE_CURRENT_SOURCE_DIR}
            -c ${CMAKE_CURRENT_SOURCE_DIR}/c_interface/${source}.c -o ${object}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/c_interface/${source}.c
            ${CMAKE_CURRENT_SOURCE_DIR}/c_interface/c_checks.h
            ${PROJECT_SOURCE_DIR}/include/k_memory_c.h
    COMMENT "Compiling ${source}.c for ${kmemory_msvc_triple}"
    VERBATIM)
  list(APPEND kmemory_msvc_objects ${object})
endforeach()
add_custom_command(
  OUTPUT ${kmemory_msvc_exe}
  COMMAND ${KMEMORY_LLD_LINK} /nologo /entry:KMemoryConsumerStart /subsystem:console
          /nodefaultlib ${kmemory_msvc_link_options} /out:${kmemory_msvc_exe}
          ${kmemory_msvc_objects} $<TARGET_LINKER_FILE:k_memory>
          ${CMAKE_SYSROOT}/lib/libkernel32.a
  DEPENDS ${kmemory_msvc_objects} k_memory
  COMMENT "Linking the MSVC-ABI consumer of the C interface"
  VERBATIM)
add_custom_target(k_memory_c_msvc_consumer ALL DEPENDS ${kmemory_msvc_exe})
add_test(NAME CInterface.MsvcAbiConsumer
         COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} ${kmemory_msvc_exe})
