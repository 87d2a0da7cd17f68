# kmemory_gzip(SOURCE OUTPUT TARGET): the build's target TARGET makes OUTPUT (NAME.gz), SOURCE
# compressed as Debian ships documentation: gzip -9n, with no file name or time stamp inside.
# KMEMORY_GZIP is the gzip program, or false where there is none (then nothing can be made).
find_program(KMEMORY_GZIP gzip)

function(kmemory_gzip source output target)
  string(REGEX REPLACE "\\.gz$" "" uncompressed ${output})
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${uncompressed}
    COMMAND ${KMEMORY_GZIP} -9nf ${uncompressed}
    DEPENDS ${source}
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()
