// Runs before the game in the phone page (linked in with --pre-js by astrowing_web_target).
//
// The persistent data folder (save.dat, settings.json, best.json) is /data, an IDBFS mount kept in the
// browser's IndexedDB: it is loaded before main() starts, and written back after every atomic
// write of the game (files.cpp calls Module.pagePersist) and when the page is hidden. One tab
// of a browser at a time owns it (a Web Lock); another tab opened meanwhile does not start.
// A few of the page's query options become command-line options, for testing and debugging:
// ?scene=1&seed=5 runs `astrowing --data-dir /data --scene 1 --seed 5`. Only these harmless ones
// are taken: an address is outside input, and a link must never be able to wipe the player's save
// (--reset-save), move the data folder or read and write files (--script, --record, --report).
var ASTROWING_DATA_DIR = '/data';

Module['arguments'] = (function () {
    var args = ['--data-dir', ASTROWING_DATA_DIR];
    if (typeof location === 'undefined' || !location.search) return args;
    var allowed = {scene: true, seed: true};
    new URLSearchParams(location.search).forEach(function (value, key) {
        if (!allowed.hasOwnProperty(key)) {
            console.warn('astrowing: the page option "' + key + '" is not taken from the address');
            return;
        }
        args.push('--' + key);
        if (value !== '') args.push(value);
    });
    return args;
})();

(function () {
    var mounted = false;
    var running = false;  // a write-back is under way
    var again = false;    // ... and another was asked for meanwhile
    var waiting = [];     // resolved once everything written so far is stored

    function note(text) {
        if (Module['astrowingNotice']) Module['astrowingNotice'](text);
        else console.warn(text);
    }

    // Writes the in-memory folder back to IndexedDB, one write-back at a time (two at once
    // would race each other), repeating once if more was written while one ran.
    Module['pagePersist'] = function () {
        if (!mounted) return;
        if (running) {
            again = true;
            return;
        }
        running = true;
        FS.syncfs(false, function (err) {
            running = false;
            if (err) note('Astrowing: progress could not be stored in this browser (' + err + ')');
            if (again) {
                again = false;
                Module['pagePersist']();
                return;
            }
            var done = waiting;
            waiting = [];
            done.forEach(function (resolve) { resolve(); });
        });
    };

    // A promise that settles once every write so far has reached the browser's storage.
    Module['pagePersisted'] = function () {
        return new Promise(function (resolve) {
            if (!running) resolve();
            else waiting.push(resolve);
        });
    };

    // One tab at a time owns the stored folder: two tabs would each write their own copy of it
    // back, and the last to write would win (the other's points and purchases lost). The lock is
    // held until the page goes away. A second tab says so and does not start; a browser without
    // locks plays as before, and is told about.
    function ownStore(then) {
        var locks = typeof navigator === 'object' && navigator ? navigator.locks : undefined;
        if (!locks || typeof locks.request !== 'function') {
            note('Astrowing: this browser cannot keep a second tab from the stored progress; play in one tab at a time');
            then();
            return;
        }
        var owned = false;
        locks.request('astrowing-data', { ifAvailable: true }, function (lock) {
            if (!lock) {
                var say = Module['printErr'] || console.error;
                say('astrowing: the game is already open in another tab or window of this browser; ' +
                    'play there, or close it first');
                return undefined;
            }
            owned = true;
            then();
            return new Promise(function () {});  // held for the page's life
        }).catch(function (e) {
            if (owned) return;
            note('Astrowing: the stored progress could not be locked to this tab (' + e + '); play in one tab at a time');
            then();
        });
    }

    // Mounted and read from IndexedDB as soon as the program's script has run, while the program
    // itself still downloads and compiles (before its start, the runtime waits for the read).
    Module['preInit'] = [].concat(Module['preInit'] || [], function () {
        FS.mkdir(ASTROWING_DATA_DIR);
        FS.mount(IDBFS, {}, ASTROWING_DATA_DIR);
        addRunDependency('astrowing-data');
        ownStore(function () {
            FS.syncfs(true, function (err) {
                if (err) note('Astrowing: stored progress could not be read (' + err + '); playing without it');
                mounted = true;
                removeRunDependency('astrowing-data');
            });
        });
    });

    // The game's files (its sprites, its fonts) come in beside the program, in one data file:
    // the page hands it over as Module.astrowingFiles ({bytes, parts: [[path, start, end]...]})
    // and the game asks for its files before it is set up (web.cpp): they are placed in the file
    // system then, once. The program meanwhile opens its window.
    Module['pageFilesIn'] = function () {
        var files = Module['astrowingFiles'];
        if (!files) return false;
        if (!files.placed) {
            var bytes = new Uint8Array(files.bytes);
            files.parts.forEach(function (part) {
                var slash = part[0].lastIndexOf('/');
                var folder = part[0].slice(0, slash) || '/';
                FS.mkdirTree(folder);
                // The file owns its slice of the download: nothing is copied.
                FS.createDataFile(folder, part[0].slice(slash + 1), bytes.subarray(part[1], part[2]), true, true, true);
            });
            files.bytes = null;
            files.placed = true;
        }
        return true;
    };

    // A phone may end a hidden page without warning: store everything when it is hidden.
    if (typeof document !== 'undefined') {
        document.addEventListener('visibilitychange', function () {
            if (document.visibilityState === 'hidden') Module['pagePersist']();
        });
    }
    if (typeof window !== 'undefined') {
        window.addEventListener('pagehide', function () { Module['pagePersist'](); });
    }
})();
