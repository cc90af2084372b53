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

    // The game's files (its fonts, its sprites) come in beside the program, in one data file in
    // two parts: the page lists them as Module.astrowingData ([{later, parts: [[path, start,
    // end]...], blocks: [[name, start, end]...], bytes}...]) and fills in the bytes of each as it
    // comes in (those of the first part, then the whole file's: the places are the same). The
    // parts are files placed in the file system, once; the blocks (the sprite atlas) the program
    // takes straight into its memory (pageTakeBlock). The game asks for its files before it is set
    // up (web.cpp): the first part's, or with `all` (a start in another scene than the menu) the
    // rest too. The program meanwhile opens its window.
    function place(file) {
        if (file.placed || !file.bytes) return;
        var bytes = new Uint8Array(file.bytes);
        file.parts.forEach(function (part) {
            var slash = part[0].lastIndexOf('/');
            var folder = part[0].slice(0, slash) || '/';
            FS.mkdirTree(folder);
            // A copy of its own (the fonts' 47 KB), so that the download goes once its blocks are taken.
            FS.createDataFile(folder, part[0].slice(slash + 1), bytes.slice(part[1], part[2]), true, true, true);
        });
        file.view = file.blocks.length ? bytes : null;
        file.bytes = null;
        file.placed = true;
    }
    function dataFiles() {
        return Module['astrowingData'] || [];
    }
    Module['pageFilesIn'] = function (all) {
        var files = dataFiles();
        if (files.some(function (file) { return (all || !file.later) && !file.bytes && !file.placed; })) return false;
        files.forEach(place);
        Module['astrowingFilesPlaced'] = true;
        return true;
    };
    // Where the block `name` lies: the part that holds it, and its start and end.
    function blockOf(name) {
        var found = null;
        dataFiles().forEach(function (file) {
            file.blocks.forEach(function (block) {
                if (block[0] === name) found = { file: file, start: block[1], end: block[2] };
            });
        });
        return found;
    }
    // The size of the block `name`: -1 while its part is on its way, -2 when the page has none.
    Module['pageBlockSize'] = function (name) {
        var block = blockOf(name);
        if (!block) return -2;
        place(block.file);
        return block.file.placed ? block.end - block.start : -1;
    };
    // Copies the block `name` into the program's memory at `at` (pageBlockSize bytes). The page
    // lets go of a part's bytes once every block of it is taken.
    Module['pageTakeBlock'] = function (name, at) {
        var block = blockOf(name), file = block.file;
        HEAPU8.set(file.view.subarray(block.start, block.end), at);
        file.taken = (file.taken || 0) + 1;
        if (file.taken === file.blocks.length) file.view = null;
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
