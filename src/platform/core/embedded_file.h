#pragma once
// A file copied into the program's read-only data when it is built, e.g. a block the build made
// with one of its tools. AW_EMBED_FILE(symbol, "path") at namespace scope in one source defines
// symbol_begin and symbol_end around the file's bytes (the assembler copies it in as it stands);
// AW_EMBEDDED_SPAN(symbol) is a std::span<const uint8_t> over them.
#include <cstddef>
#include <cstdint>
#include <span>

#define AW_EMBED_FILE(symbol, path)                                                  \
    asm(".section .rodata\n"                                                         \
        ".balign 16\n"                                                               \
        ".globl " #symbol                                                            \
        "_begin\n"                                                                   \
        ".hidden " #symbol                                                           \
        "_begin\n"                                                                   \
        ".globl " #symbol                                                            \
        "_end\n"                                                                     \
        ".hidden " #symbol "_end\n" #symbol                                          \
        "_begin:\n"                                                                  \
        ".incbin \"" path "\"\n" #symbol                                             \
        "_end:\n"                                                                    \
        ".previous\n");                                                              \
    extern "C" __attribute__((visibility("hidden"))) const uint8_t symbol##_begin[]; \
    extern "C" __attribute__((visibility("hidden"))) const uint8_t symbol##_end[]

#define AW_EMBEDDED_SPAN(symbol) \
    std::span<const uint8_t>(symbol##_begin, static_cast<std::size_t>(symbol##_end - symbol##_begin))
