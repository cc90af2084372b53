// Prepended to the web build's unit-test programs, which run under node.
if (typeof process === 'object' && process.versions && process.versions.node) {
    // Node's fetch cannot read a file path: without it the program reads its .wasm from disk,
    // so a bare `node test.js` works as well as `node --no-experimental-fetch test.js`.
    globalThis.fetch = undefined;
    // getenv() in the program sees the shell's environment (SDL_VIDEODRIVER=dummy and the like),
    // as it does in a native test run.
    Module['preRun'] = [].concat(Module['preRun'] || [], function () {
        if (typeof ENV === 'object') Object.assign(ENV, process.env);
    });

    // abort() (std::terminate, say) throws a JavaScript error, and with WebAssembly's exceptions
    // a C++ catch (...) or a destructor's cleanup catches it: the program ran on, aborted again
    // at the next noexcept frame, and so on thousands of times until node's stack ran out
    // ("Maximum call stack size exceeded"), which hid the first fault. A test program ends at
    // its first abort, as a native one does.
    Module['onAbort'] = function (what) {
        process.stderr.write('Aborted(' + (what || '') + '): the test program ends here\n');
        process.exit(134);  // as a native program killed by SIGABRT
    };

    // dup() and dup2() on the host's files (NODERAWFS): emscripten 3.1.6 reopens the file by its
    // path, which fails for the standard streams (they have none) and for a file made with
    // O_EXCL (mkstemp), so GoogleTest's CaptureStderr lost what was written. Here a duplicate
    // shares the host's descriptor, which is closed only with its last user.
    if (typeof ___syscall_dup === 'function' && typeof ___syscall_dup3 === 'function') {
        var astrowingShareStream = function (fd, newfd) {
            var copy = Object.assign({}, FS.getStream(fd));
            copy.fd = newfd;
            FS.streams[newfd] = copy;
            return newfd;
        };
        ___syscall_dup = function (fd) {
            if (!FS.getStream(fd)) return -8;  // EBADF
            try {
                return astrowingShareStream(fd, FS.nextfd());
            } catch (e) {
                return -(e.errno || 24);  // EMFILE
            }
        };
        ___syscall_dup3 = function (fd, newfd, flags) {
            if (fd === newfd) return -28;  // EINVAL
            if (!FS.getStream(fd)) return -8;
            try {
                var previous = FS.getStream(newfd);
                if (previous) FS.close(previous);
                return astrowingShareStream(fd, newfd);
            } catch (e) {
                return -(e.errno || 5);  // EIO
            }
        };
        Module['preRun'].push(function () {
            var close = FS.close;
            FS.close = function (stream) {
                var shared = !stream.stream_ops && FS.streams.some(function (s) {
                    return s && s !== stream && !s.stream_ops && s.nfd === stream.nfd;
                });
                if (!shared) return close.apply(this, arguments);
                FS.closeStream(stream.fd);
            };
        });
    }
}
