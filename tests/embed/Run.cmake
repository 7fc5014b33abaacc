# Runs a command; stops the test when it fails. Its output goes to `out`.
function(run out)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}\n${output}")
  endif()
  set(${out} "${output}" PARENT_SCOPE)
endfunction()

# The FNV-1a checksum of `file`'s bytes, in eight hex digits, as the check
# programs print it.
function(fnv file out)
  file(READ "${file}" hex HEX)
  string(REGEX MATCHALL ".." bytes "${hex}")
  set(hash 2166136261)
  foreach(byte IN LISTS bytes)
    math(EXPR hash "((${hash} ^ 0x${byte}) * 16777619) & 0xFFFFFFFF")
  endforeach()
  math(EXPR hash "${hash}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${hash}" 2 -1 hash)
  string(LENGTH "${hash}" length)
  math(EXPR zeros "8 - ${length}")
  string(REPEAT "0" ${zeros} pad)
  set(${out} "${pad}${hash}" PARENT_SCOPE)
endfunction()

# Why this machine cannot run the programs that the probe `name` of
# script/probe tries (wine, qemu-arm, ...), or empty when it can: what the
# probe test of this ctest run recorded in PROBE_DIR, or a probe run now.
function(probe_failure name out)
  if(EXISTS ${PROBE_DIR}/${name})
    file(READ ${PROBE_DIR}/${name} answer)
  else()
    execute_process(COMMAND ${PROBE} ${name} OUTPUT_VARIABLE answer ERROR_VARIABLE answer)
  endif()
  string(STRIP "${answer}" answer)
  set(${out} "${answer}" PARENT_SCOPE)
endfunction()
