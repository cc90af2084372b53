// Preloaded into a peer program (LD_PRELOAD) to count the frames it presents: wraps
// SDL_GL_SwapWindow, the call an SDL + OpenGL program ends each frame with, and writes the count
// to the file named by SWAP_COUNT_FILE when the program exits or is told to stop (SDL's own
// SIGTERM handler replaces ours once it starts, and then the program exits through atexit).
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

static volatile unsigned long frames;

static void write_count(void) {
    // Helpers the preload also reaches (time, timeout) present nothing and leave the file alone.
    const char* path = getenv("SWAP_COUNT_FILE");
    if (!path || frames == 0) return;
    FILE* file = fopen(path, "w");
    if (!file) return;
    fprintf(file, "%lu\n", frames);
    fclose(file);
}

static void on_term(int signal_number) {
    write_count();
    _exit(128 + signal_number);
}

__attribute__((constructor)) static void install(void) {
    signal(SIGTERM, on_term);
    signal(SIGINT, on_term);
    atexit(write_count);
}

void SDL_GL_SwapWindow(void* window) {
    static void (*next)(void*);
    if (!next) next = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    next(window);
    ++frames;
}
