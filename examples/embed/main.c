/* Prints the size and the FNV-1a checksum of the embedded file, read once in
   C and once in C++ (reader.cpp), both through the generated header. */
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "message_txt.h"

void print_from_cpp(void); /* reader.cpp */

static uint32_t fnv1a(const unsigned char *data, size_t size)
{
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 16777619u;
    return hash;
}

int main(void)
{
    printf("C:   %zu bytes, FNV-1a %08lx\n", sizeof message_txt,
           (unsigned long)fnv1a(message_txt, sizeof message_txt));
    print_from_cpp();
    return 0;
}
