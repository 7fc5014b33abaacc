# Makes the Windows download from the built programs (cmake -P; the
# arguments are set by the target windows_download): the programs stripped
# of their symbols, the README and the licence gathered in STAGE, then the
# ZIP of that folder and the installer that installs its files.
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})
foreach(program IN LISTS PROGRAMS)
  get_filename_component(name ${program} NAME)
  execute_process(COMMAND ${STRIP} -o ${STAGE}/${name} ${program} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
file(COPY_FILE ${README} ${STAGE}/README.md)
file(COPY_FILE ${LICENSE} ${STAGE}/LICENSE.txt)

set(size 0)
file(GLOB files ${STAGE}/*)
foreach(file IN LISTS files)
  file(SIZE ${file} bytes)
  math(EXPR size "${size} + ${bytes}")
endforeach()
math(EXPR size_kb "(${size} + 1023) / 1024")

get_filename_component(parent ${STAGE} DIRECTORY)
get_filename_component(folder ${STAGE} NAME)
file(REMOVE ${ZIP} ${INSTALLER})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip ${folder}
  WORKING_DIRECTORY ${parent} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${MAKENSIS} -V2 -DVERSION=${VERSION} -DSTAGE=${STAGE} -DICON=${ICON}
    -DSIZE_KB=${size_kb} -DOUTFILE=${INSTALLER} ${NSI}
  COMMAND_ERROR_IS_FATAL ANY)
