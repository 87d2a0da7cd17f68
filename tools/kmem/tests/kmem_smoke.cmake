# A short run of kmem where the Python driver cannot go (a cross build run under an emulator
# such as Wine): a few commands on a real temporary file, each checked against its known answer.
# Usage: cmake -DKMEM=path -DEMULATOR=wine64 -DWORK=folder -P kmem_smoke.cmake

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(data "${WORK}/sample.bin")
file(WRITE "${data}" "GET /a\r\nGET /b\nPOST /c\r\naaaaa")

# Runs kmem with the arguments; checks the exit code and, when given, the standard output.
function(kmem_expect code expected)
  execute_process(COMMAND ${EMULATOR} "${KMEM}" ${ARGN}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
                  WORKING_DIRECTORY "${WORK}")
  string(REPLACE "\r\n" "\n" out "${out}")
  if(NOT rc EQUAL code)
    message(FATAL_ERROR "kmem ${ARGN}: exit ${rc}, expected ${code}\n${out}${err}")
  endif()
  if(NOT expected STREQUAL "-" AND NOT out STREQUAL expected)
    message(FATAL_ERROR "kmem ${ARGN}: printed\n[${out}]\nexpected\n[${expected}]")
  endif()
endfunction()

kmem_expect(0 "2\n" count -q -e GET sample.bin)
kmem_expect(0 "2\n" count -q -e aa sample.bin)
kmem_expect(0 "6 0\n14 1\n22 0\n" find -q -e "\\r\\n" -e "\\n" sample.bin)
kmem_expect(0 "27\n" find -q --last -e aa sample.bin)
kmem_expect(1 "" find -q -x "DE AD" sample.bin)
kmem_expect(2 "" find -q -x "DE AG" sample.bin)
kmem_expect(3 "" count -q -e a missing.bin)
# In chunks of 4 bytes: occurrences straddle the boundaries.
set(ENV{KMEM_CHUNK_SIZE} 4)
kmem_expect(0 "2\n" count -q -e aa sample.bin)
kmem_expect(0 "6 0\n14 1\n22 0\n" find -q -e "\\r\\n" -e "\\n" sample.bin)
kmem_expect(0 "{\"offset\":27}\n" find -q --last --json -e aa sample.bin)
unset(ENV{KMEM_CHUNK_SIZE})
kmem_expect(0 "" replace -e "\\r\\n" --with "\\n" -i sample.bin)
kmem_expect(0 "-" swap --word 16 --offset 22 -i -q sample.bin)
file(READ "${data}" content)
if(NOT content STREQUAL "GET /a\nGET /b\nPOST /c\naaaaa")
  message(FATAL_ERROR "the edits in place left [${content}]")
endif()
file(GLOB leftovers "${WORK}/.*kmem*")
if(leftovers)
  message(FATAL_ERROR "temporary files left: ${leftovers}")
endif()
# A streamed edit of a range at chunks of 3 bytes into a new file, the rest copied through.
set(ENV{KMEM_CHUNK_SIZE} 3)
kmem_expect(0 "" replace -q -e aa --with b --offset 22 -o out.bin sample.bin)
unset(ENV{KMEM_CHUNK_SIZE})
file(READ "${WORK}/out.bin" content)
if(NOT content STREQUAL "GET /a\nGET /b\nPOST /c\nbba")
  message(FATAL_ERROR "the streamed edit wrote [${content}]")
endif()
kmem_expect(0 "00000000: 4745 5420 2f61 0a47 4554 202f 620a 504f  GET /a.GET /b.PO\n"
            dump --length 16 sample.bin)
kmem_expect(0 "-" info sample.bin)
file(REMOVE_RECURSE "${WORK}")
