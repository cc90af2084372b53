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
}
