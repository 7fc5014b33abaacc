# Runs a cross-built tessaloom-cli (through EMULATOR, a "|"-separated
# command) and the build machine's REFERENCE tessaloom-cli with the same
# options on the same input, each in a folder of its own, and fails unless
# both leave the same files with the same bytes, the same standard output
# and error, and the same exit code. The input is SAMPLE, which holds the
# bytes a text mode would change (0x1A, CR LF, NUL, 0xFF), once and
# repeated past a pipe's buffer; it is given as a file, as standard input
# redirected from a file, and as standard input through a pipe.
#
#   cmake -D EMULATOR=wine -D CLI=tessaloom-cli.exe -D REFERENCE=tessaloom-cli
#         -D SAMPLE=awkward-bytes.bin -D WORK_DIR=dir -P MatchesReference.cmake
foreach(var EMULATOR CLI REFERENCE SAMPLE WORK_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
string(REPLACE "|" ";" emulator "${EMULATOR}")

set(option_sets
  ""
  "-x"
  "--eol lf -l 7"
  "--eol cr --no-split -t char"
  "-t char -x -l 2 --eol lf -s -a -b 4"
  "-p 4 --pad-char space -b 8 --eol lf"
  "--string"
  "--string --eol lf -l 5 --const -n blob -b 16"
  "--string --no-split -a"
  "-o out.c --header gen/out.h --const -n data"
  "--string -o - --header out.h --eol cr"
  "--object pe-x86-64 -o out.o --header out.h --const -a -n blob"
  "--object elf64-x86-64 -b 16"
  "--object mach-o-arm64 -o out.o -n data"
)

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(large "${WORK_DIR}/large.bin")
set(copies "")
foreach(k RANGE 1 300)
  list(APPEND copies "${SAMPLE}")
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E cat ${copies} OUTPUT_FILE "${large}" COMMAND_ERROR_IS_FATAL ANY)

# Runs `program` (a list) with `args` in `dir`, which gets a copy of
# `input` as in.bin; leaves stdout.bin, stderr.bin and exit.txt there.
function(run_in dir program input way args)
  file(REMOVE_RECURSE "${dir}")
  file(MAKE_DIRECTORY "${dir}/gen")
  file(COPY_FILE "${input}" "${dir}/in.bin")
  set(streams OUTPUT_FILE "${dir}/stdout.bin" ERROR_FILE "${dir}/stderr.bin" RESULT_VARIABLE code
              WORKING_DIRECTORY "${dir}")
  if(way STREQUAL "file")
    execute_process(COMMAND ${program} ${args} in.bin ${streams})
  elseif(way STREQUAL "redirected")
    execute_process(COMMAND ${program} ${args} - INPUT_FILE "${dir}/in.bin" ${streams})
  else()
    execute_process(COMMAND ${CMAKE_COMMAND} -E cat in.bin COMMAND ${program} ${args} - ${streams})
  endif()
  file(WRITE "${dir}/exit.txt" "${code}")
endfunction()

set(failures 0)
set(runs 0)
foreach(options IN LISTS option_sets)
  separate_arguments(args UNIX_COMMAND "${options}")
  foreach(input "${SAMPLE}" "${large}")
    foreach(way file redirected piped)
      set(ref "${WORK_DIR}/reference")
      set(win "${WORK_DIR}/cross")
      run_in("${ref}" "${REFERENCE}" "${input}" ${way} "${args}")
      run_in("${win}" "${emulator};${CLI}" "${input}" ${way} "${args}")
      math(EXPR runs "${runs} + 1")

      get_filename_component(input_name "${input}" NAME)
      set(what "options '${options}', ${input_name}, input ${way}")
      file(GLOB_RECURSE ref_files RELATIVE "${ref}" "${ref}/*")
      file(GLOB_RECURSE win_files RELATIVE "${win}" "${win}/*")
      list(SORT ref_files)
      list(SORT win_files)
      if(NOT ref_files STREQUAL win_files)
        message(SEND_ERROR "${what}: files differ: ${ref_files} against ${win_files}")
        math(EXPR failures "${failures} + 1")
        continue()
      endif()
      foreach(name IN LISTS ref_files)
        file(SHA256 "${ref}/${name}" ref_hash)
        file(SHA256 "${win}/${name}" win_hash)
        if(NOT ref_hash STREQUAL win_hash)
          file(READ "${ref}/${name}" ref_head LIMIT 120 HEX)
          file(READ "${win}/${name}" win_head LIMIT 120 HEX)
          message(SEND_ERROR "${what}: ${name} differs\n  reference: ${ref_head}\n  cross:     ${win_head}")
          math(EXPR failures "${failures} + 1")
        endif()
      endforeach()
      file(READ "${ref}/exit.txt" code)
      if(NOT code STREQUAL "0")
        message(SEND_ERROR "${what}: the reference failed (exit ${code})")
        math(EXPR failures "${failures} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

# Bundles: a folder of the sample, the large file, a page of text, an
# empty file and names with spaces and non-ASCII letters, in each form and
# compression, and with content-codings and a table of media types.
set(tree "${WORK_DIR}/tree")
file(MAKE_DIRECTORY "${tree}/sub folder/deeper" "${tree}/empty folder")
file(COPY_FILE "${SAMPLE}" "${tree}/sample.bin")
file(COPY_FILE "${large}" "${tree}/sub folder/large.bin")
file(WRITE "${tree}/sub folder/deeper/été ü.txt" "summer")
file(WRITE "${tree}/Sample.bin" "")
# A page of text that is no run of copies, so that brotli and zstd have
# choices to weigh (a match or literals, where a block splits), which they
# weigh in floating point: the same bytes show that the other system's
# arithmetic chose as the build machine's did.
set(page "<!DOCTYPE html>\n<table>\n")
foreach(k RANGE 1 600)
  math(EXPR value "${k} * 7919 % 1009")
  string(APPEND page "<tr><td class=\"c${value}\">station ${k}</td><td>${value}</td></tr>\n")
endforeach()
file(WRITE "${tree}/page.html" "${page}</table>\n")
file(WRITE "${tree}/web.types" "text/x-sample bin\n")
# With every coding: brotli's encoder built from Debian's source
# (script/brotli-windows), the hashes by BCrypt, gzip's header and zstd's
# frames as on Linux.
set(bundle_sets
  "--bundle -n assets -o b.o --header b.h --object pe-x86-64 --encodings br,gzip,zstd"
  "--bundle -n assets -o b.o --header b.h --object pe-x86-64 --compress zlib --encodings gzip,zstd --mime-types tree/web.types"
  "--bundle -n assets -o b.o --header b.h --depfile b.d --object pe-x86-64"
  "--bundle -n assets -o b.o --header b.h --object elf64-x86-64 --compress zstd --prefix res"
  "--bundle -n assets -o b.o --header b.h --object pe-x86-64 --compress zlib --mtime"
  "--bundle -n assets -o b.c --header b.h --eol lf --compress zstd")
foreach(options IN LISTS bundle_sets)
  separate_arguments(args UNIX_COMMAND "${options}")
  foreach(side reference cross)
    set(dir "${WORK_DIR}/bundle-${side}")
    file(REMOVE_RECURSE "${dir}")
    file(MAKE_DIRECTORY "${dir}")
    file(COPY "${tree}" DESTINATION "${dir}")
    set(program "${REFERENCE}")
    if(side STREQUAL "cross")
      set(program "${emulator};${CLI}")
    endif()
    execute_process(COMMAND ${program} ${args} tree WORKING_DIRECTORY "${dir}" RESULT_VARIABLE code
                    OUTPUT_FILE "${dir}/stdout.bin" ERROR_FILE "${dir}/stderr.bin")
    if(NOT code STREQUAL "0")
      file(READ "${dir}/stderr.bin" error)
      message(SEND_ERROR "bundle '${options}': the ${side} failed (exit ${code}): ${error}")
      math(EXPR failures "${failures} + 1")
    endif()
  endforeach()
  math(EXPR runs "${runs} + 1")
  foreach(name b.o b.c b.h b.d stdout.bin stderr.bin)
    if(EXISTS "${WORK_DIR}/bundle-reference/${name}" OR EXISTS "${WORK_DIR}/bundle-cross/${name}")
      file(SHA256 "${WORK_DIR}/bundle-reference/${name}" ref_hash)
      file(SHA256 "${WORK_DIR}/bundle-cross/${name}" win_hash)
      if(NOT ref_hash STREQUAL win_hash)
        message(SEND_ERROR "bundle '${options}': ${name} differs")
        math(EXPR failures "${failures} + 1")
      endif()
    endif()
  endforeach()
endforeach()
message(STATUS "${runs} runs compared, ${failures} differences")
