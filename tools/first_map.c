// first_map RUNS -- PROGRAM ARGS... [-- PROGRAM ARGS...]: milliseconds from exec to the first
// frame on screen, for programs that draw in a window on $DISPLAY (Xvfb, no window manager). The
// clock stops when the top-level window the program mapped last (the X server's MapNotify events;
// SDL may map a window and replace it when it makes an OpenGL renderer) first holds a pixel that
// is not black, read back from the server with XGetImage after each event or millisecond. The
// programs take turns RUNS times; each is ended once it has drawn. An argument FRESH_DIR stands
// for a new empty folder each start (under $TMPDIR). Prints each program's median and quartiles.
#define _DEFAULT_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static int compare(const void* a, const void* b) {
    double x = *(const double*)a, y = *(const double*)b;
    return (x > y) - (x < y);
}

// Whether anything but black has been drawn in the window yet (a new window under Xvfb, with no
// window manager, starts black). Errors, such as the window already gone, count as not drawn.
static int ignore_errors(Display* display, XErrorEvent* error) {
    (void)display;
    (void)error;
    return 0;
}

static int drawn(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return 0;
    XImage* image = XGetImage(display, window, 0, 0, (unsigned)attributes.width, (unsigned)attributes.height,
                              AllPlanes, ZPixmap);
    if (!image) return 0;
    int any = 0;
    for (int y = 0; y < image->height && !any; y += 2)
        for (int x = 0; x < image->width; x += 2)
            if (XGetPixel(image, x, y) & 0xffffff) {
                any = 1;
                break;
            }
    XDestroyImage(image);
    return any;
}

// One start of argv; a negative result when it exited or showed nothing within 10 s.
static double time_one(Display* display, char** argv) {
    Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, True);
    double start = now_ms();
    pid_t child = fork();
    if (child == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        // An argument FRESH_DIR becomes a new empty folder, so each start is a first start.
        for (char** arg = argv; *arg; ++arg)
            if (strcmp(*arg, "FRESH_DIR") == 0) {
                static char fresh[4096];
                const char* base = getenv("TMPDIR");
                snprintf(fresh, sizeof fresh, "%s/first_map.XXXXXX", base ? base : "/tmp");
                *arg = mkdtemp(fresh);
            }
        execvp(argv[0], argv);
        _exit(127);
    }
    double result = -1;
    Window shown = 0;
    int fd = ConnectionNumber(display);
    while (now_ms() - start < 10000) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && event.xmap.event == root) shown = event.xmap.window;
        }
        if (shown && drawn(display, shown)) {
            result = now_ms() - start;
            break;
        }
        if (waitpid(child, NULL, WNOHANG) == child) {
            child = 0;
            break;
        }
        fd_set set;
        FD_ZERO(&set);
        FD_SET(fd, &set);
        struct timeval wait = {0, 1000};
        select(fd + 1, &set, NULL, NULL, &wait);
    }
    if (child) {
        kill(child, SIGTERM);
        waitpid(child, NULL, 0);
    }
    XSelectInput(display, root, 0);
    XSync(display, True);
    return result;
}

int main(int argc, char** argv) {
    if (argc < 4 || strcmp(argv[2], "--") != 0) {
        fprintf(stderr, "usage: first_map RUNS -- PROGRAM ARGS... [-- PROGRAM ARGS...]\n");
        return 2;
    }
    int runs = atoi(argv[1]);
    char** programs[8];
    int count = 0;
    for (int i = 2; i < argc && count < 8; ++i)
        if (strcmp(argv[i], "--") == 0) {
            argv[i] = NULL;
            programs[count++] = &argv[i + 1];
        }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "first_map: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(ignore_errors);
    double* times = calloc((size_t)(runs * count), sizeof *times);
    for (int run = 0; run < runs; ++run)
        for (int p = 0; p < count; ++p) {
            double t = time_one(display, programs[p]);
            if (t < 0) {
                fprintf(stderr, "first_map: %s mapped no window\n", programs[p][0]);
                return 1;
            }
            times[p * runs + run] = t;
        }
    for (int p = 0; p < count; ++p) {
        double* mine = &times[p * runs];
        qsort(mine, (size_t)runs, sizeof *mine, compare);
        printf("%-40s median %7.2f ms  quartiles %7.2f .. %7.2f ms\n", programs[p][0], mine[runs / 2],
               mine[runs / 4], mine[(3 * runs) / 4]);
    }
    return 0;
}
