# Stage 0 where the build cannot run EmbedText.cpp (a build for another
# system): the same C text for a text file, a string literal initializing
# `const char NAME[N]` in pieces of 128 bytes, and the header declaring it,
# spelled as the core's formatter spells them. The test stage0_embed_text
# holds the two to the same bytes.
#
#   cmake -D INPUT=<file> -D NAME=<array> -D OUT_C=<file.c> -D OUT_H=<file.h> -P EmbedText.cmake
#
# The text must be printable ASCII, tabs and LF line ends, which the
# formatter spells as they are or as octal escapes that need no table.
cmake_minimum_required(VERSION 3.25)

# (CMake reads a text without its carriage returns and NULs: the file's
# size tells.)
file(READ "${INPUT}" text)
string(LENGTH "${text}" size)
file(SIZE "${INPUT}" bytes)
if(size EQUAL 0 OR NOT size EQUAL bytes OR text MATCHES "[^\t\n -~]")
  message(FATAL_ERROR "${INPUT}: not printable ASCII with tabs and LF line ends, or empty")
endif()

# The literal is longer than C asks compilers to take: gcc and clang are
# told to take it without a warning, for the definition alone.
set(any_length "#if defined(__GNUC__) || defined(__clang__)\n#pragma GCC diagnostic")
set(text_C "${any_length} push\n#pragma GCC diagnostic ignored \"-Woverlength-strings\"\n#endif\n")
string(APPEND text_C "const char ${NAME}[${size}] =\n")
math(EXPR last "${size} - 1")
foreach(at RANGE 0 ${last} 128)
  string(SUBSTRING "${text}" ${at} 128 piece)
  string(REPLACE "\\" "\\\\" piece "${piece}")
  string(REPLACE "\"" "\\\"" piece "${piece}")
  string(REPLACE "?" "\\?" piece "${piece}")
  string(REPLACE "\t" "\\011" piece "${piece}")
  string(REPLACE "\n" "\\012" piece "${piece}")
  string(APPEND text_C "\"${piece}\"\n")
endforeach()
string(REGEX REPLACE "\n$" ";\n" text_C "${text_C}")
string(APPEND text_C "${any_length} pop\n#endif\n")

# The guard as format/HeaderWriter.cpp makes it from the header's name.
get_filename_component(header_name "${OUT_H}" NAME)
string(TOUPPER "${header_name}" guard)
string(REGEX REPLACE "[^A-Z0-9]" "_" guard "TESSALOOM_${guard}")
set(text_H "#ifndef ${guard}
#define ${guard}

#ifdef __cplusplus
extern \"C\" {
#endif

extern const char ${NAME}[${size}];

#ifdef __cplusplus
}
#endif

#endif
")

# An output that holds the text already is left alone, as stage 0 leaves it.
foreach(kind C H)
  file(WRITE "${OUT_${kind}}.new" "${text_${kind}}")
  file(COPY_FILE "${OUT_${kind}}.new" "${OUT_${kind}}" ONLY_IF_DIFFERENT)
  file(REMOVE "${OUT_${kind}}.new")
endforeach()
