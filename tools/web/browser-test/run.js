#!/usr/bin/env node
// Browser tests of Astrowing's phone build: Debian's Chromium, headless, as a 412 x 915 touch
// phone, driven by playwright-core with real touch events (CDP Input.dispatchTouchEvent).
//
//   node tools/web/browser-test/run.js [BUILD_DIR]      (default: <repo>/build/web)
//
// Each test gets its own server on 127.0.0.1 (a free port, so its own origin and storage).
// Environment: ASTROWING_CHROMIUM (the browser; default: chromium on PATH), ASTROWING_SHOTS
// (where test-drag.png goes; default BUILD_DIR). Prints one line a test and
// "N passed, N failed"; exits 1 on any failure.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { chromium } = require('playwright-core');
const { startServer } = require('../serve.js');

const BUILD = path.resolve(process.argv[2] || path.join(__dirname, '../../../build/web'));
const SHOTS = path.resolve(process.env.ASTROWING_SHOTS || BUILD);

// The game's screen: 450 x 800 logical pixels, 40 to a world unit, world origin at the centre.
const LOGICAL = { w: 450, h: 800 };
const PIXELS_PER_UNIT = 40;
const SHIP_SPEED = 8;  // world units a second with the knob all the way out

function findChromium() {
    if (process.env.ASTROWING_CHROMIUM) return process.env.ASTROWING_CHROMIUM;
    for (const name of ['chromium', 'chromium-browser']) {
        try {
            return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
        } catch (e) {
            // next
        }
    }
    throw new Error('no chromium on PATH (apt-get install chromium)');
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function check(cond, message) {
    if (!cond) throw new Error(message);
}
function near(actual, expected, tolerance, what) {
    check(typeof actual === 'number' && Math.abs(actual - expected) <= tolerance,
        `${what}: expected ${expected} ± ${tolerance}, got ${actual}`);
}

// One page of the game in its own browser context, with everything that went wrong on it.
class GamePage {
    constructor(context, page, base) {
        this.context = context;
        this.page = page;
        this.base = base;
        this.problems = [];
        page.on('pageerror', (e) => this.problems.push(`page error: ${e.message}`));
        page.on('console', (m) => {
            if (m.type() === 'error') this.problems.push(`console error: ${m.text()}`);
        });
        page.on('requestfailed', (r) => this.problems.push(`request failed: ${r.url()} ${r.failure().errorText}`));
    }

    async open(query = '') {
        await this.page.goto(`${this.base}/${query}`);
        await this.started();
    }
    async reload() {
        await this.page.reload();
        await this.started();
    }
    // Waits until the game has run a few frames.
    async started() {
        await this.page.waitForFunction(() => {
            if (astrowingPage.failed) return true;
            const r = astrowingPage.report();
            return r !== null && r.frames >= 5;
        }, null, { timeout: 60000 });
        const failed = await this.page.evaluate(() => astrowingPage.failed && astrowingPage.errors.join('; '));
        check(!failed, `the game did not start: ${failed}`);
    }
    report() {
        return this.page.evaluate(() => astrowingPage.report());
    }
    // Waits for a report that satisfies `test(report, arg)`, run in the page (so it sees only
    // its arguments).
    async reportWhen(test, what, arg = null, timeout = 10000) {
        const handle = await this.page.waitForFunction(([source, arg]) => {
            const r = astrowingPage.report();
            return r && new Function('r', 'arg', `return (${source})(r, arg)`)(r, arg) ? r : null;
        }, [test.toString(), arg], { timeout }).catch(() => null);
        if (!handle) throw new Error(`timed out waiting for ${what}; last report: ${JSON.stringify(await this.report())}`);
        return handle.jsonValue();
    }

    // CSS pixels of a world point, from the canvas's box and the game's letterboxing.
    async pageOf(world) {
        const box = await this.page.locator('#canvas').boundingBox();
        const scale = Math.min(box.width / LOGICAL.w, box.height / LOGICAL.h);
        const left = box.x + (box.width - LOGICAL.w * scale) / 2;
        const top = box.y + (box.height - LOGICAL.h * scale) / 2;
        return {
            x: left + (LOGICAL.w / 2 + world.x * PIXELS_PER_UNIT) * scale,
            y: top + (LOGICAL.h / 2 - world.y * PIXELS_PER_UNIT) * scale,
        };
    }
    async touch(type, point) {
        await this.touches(type, type === 'touchEnd' ? [] : [{ ...point, id: 1 }]);
    }
    // Fingers, each {x, y, id}, as Chromium takes them: touchStart puts down the ids it has not
    // seen, touchMove moves those listed (an id that is not down is put down), touchEnd lifts
    // those listed, or every finger when none is.
    async touches(type, points) {
        if (!this.cdp) this.cdp = await this.context.newCDPSession(this.page);
        await this.cdp.send('Input.dispatchTouchEvent', {
            type,
            touchPoints: points.map((p) => ({ x: p.x, y: p.y, id: p.id, radiusX: 2, radiusY: 2, force: 1 })),
        });
    }
    // Down at `from`, then `steps` moves over `ms` to `to` (world points); the finger stays down.
    async drag(from, to, steps = 6, ms = 120) {
        const a = await this.pageOf(from), b = await this.pageOf(to);
        await this.touch('touchStart', a);
        for (let i = 1; i <= steps; ++i) {
            await sleep(ms / steps);
            await this.touch('touchMove', { x: a.x + (b.x - a.x) * i / steps, y: a.y + (b.y - a.y) * i / steps });
        }
    }

    // Everything that went wrong so far: the browser's, the page's and the game's.
    async allProblems() {
        const page = await this.page.evaluate(() => astrowingPage.errors.slice());
        const report = await this.report();
        const out = this.problems.concat(page.filter((e) => !this.problems.some((p) => p.includes(e))));
        if (report && report.errors !== 0) out.push(`the report counts ${report.errors} errors`);
        return out;
    }
    async expectNoProblems() {
        const problems = await this.allProblems();
        check(problems.length === 0, `the page reported problems:\n    ${problems.join('\n    ')}`);
    }
}

// ---------------------------------------------------------------------------------------------

const tests = [];
const test = (name, fn) => tests.push({ name, fn });

test('a touch drag of three units right moves the ship at full speed, knob one unit out', async (g) => {
    await g.open('?scene=1&seed=5');
    let r = await g.report();
    check(r.scene === 1, `expected the game scene (1), got ${r.scene}`);
    near(r.ship.x, 0, 1e-4, 'ship x at the start');
    check(r.joystick && !r.joystick.shown, 'the joystick is hidden before a touch');

    // One tap is one press and one release, however the browser and SDL pass it on (touch,
    // plus the mouse events made from it).
    const centre = await g.pageOf({ x: 0, y: 0 });
    await g.touch('touchStart', centre);
    await sleep(60);
    await g.touch('touchEnd');
    await sleep(400);
    r = await g.report();
    check(r.page.pointer.downs === 1 && r.page.pointer.ups === 1,
        `one tap should be one press: got ${JSON.stringify(r.page.pointer)}`);
    check(r.audio && r.audio.backend === 'mixer', `sound should be on in the browser: ${JSON.stringify(r.audio)}`);
    const audioState = await g.page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state);
    check(audioState === 'running', `the audio context should run after a touch, it is ${audioState}`);
    near(r.ship.x, 0, 0.05, 'ship x after a tap at the centre');

    // The drag: from the centre three units right, then held. The ship's speed is measured
    // from the reports of the frames in which the knob is all the way out and the ship has not
    // reached the edge yet.
    await g.drag({ x: 0, y: 0 }, { x: 3, y: 0 }, 3, 60);
    const samples = [];
    const holdStart = Date.now();
    while (Date.now() - holdStart < 500) {
        samples.push(await g.report());
        await sleep(30);
    }
    await g.page.screenshot({ path: path.join(SHOTS, 'test-drag.png') });
    const r2 = await g.report();
    const js = r2.joystick;
    check(js.shown && js.touching, `the joystick should show while touching: ${JSON.stringify(js)}`);
    near(js.centre[0], 0, 0.05, 'joystick centre x');
    near(js.centre[1], 0, 0.05, 'joystick centre y');
    near(js.knob[0] - js.centre[0], 1, 0.02, 'knob x from the centre');
    near(js.knob[1] - js.centre[1], 0, 0.02, 'knob y from the centre');
    const full = samples.filter((rep) => rep.joystick.knob[0] - rep.joystick.centre[0] > 0.99 && rep.ship.x < 4.4);
    check(full.length >= 2, `too few frames before the edge to measure the speed: ${JSON.stringify(samples.map((rep) => rep.ship.x))}`);
    const a = full[0], b = full[full.length - 1];
    const dt = b.game_time - a.game_time;
    check(dt > 0.15, `too short a time before the edge to measure the speed (${dt} s)`);
    const speed = (b.ship.x - a.ship.x) / dt;
    near(speed, SHIP_SPEED, 1.2, `ship speed over ${dt.toFixed(3)} s (x ${a.ship.x.toFixed(3)} -> ${b.ship.x.toFixed(3)})`);
    near(r2.ship.y, -6.4, 1e-4, 'ship y');
    const note = `speed ${speed.toFixed(2)} units/s over ${dt.toFixed(2)} s`;

    // Held on: the ship stops inside the right edge of the screen and stays there.
    await g.reportWhen((rep) => rep.ship.x > 4.5, 'the ship to near the right edge');
    await sleep(400);
    const stopped = await g.report();
    await sleep(300);
    const later = await g.report();
    check(later.game_time > stopped.game_time, 'the game should run while the finger is held');
    near(later.ship.x, stopped.ship.x, 1e-4, 'the ship stays at the edge');
    check(stopped.ship.x > 4.5 && stopped.ship.x < LOGICAL.w / 2 / PIXELS_PER_UNIT,
        `the ship should stop inside the right edge: x ${stopped.ship.x}`);

    await g.touch('touchEnd');
    r = await g.reportWhen((rep) => !rep.joystick.touching && !rep.joystick.shown, 'the joystick to hide on release');
    check(r.page.pointer.downs === 2 && r.page.pointer.ups === 2,
        `a tap and a drag should be two presses: got ${JSON.stringify(r.page.pointer)}`);
    await g.expectNoProblems();
    return note;
});

test('a second finger neither presses, moves nor releases the steering finger', async (g) => {
    await g.open('?scene=1&seed=5');
    const at = async (world, id) => ({ ...(await g.pageOf(world)), id });
    // The steering finger goes down at the centre and drags one unit right.
    await g.touches('touchStart', [await at({ x: 0, y: 0 }, 1)]);
    await sleep(60);
    await g.touches('touchMove', [await at({ x: 1, y: 0 }, 1)]);
    await sleep(100);
    // A second finger goes down elsewhere, moves, and lifts; the first one stays down.
    const steering = await at({ x: 1, y: 0 }, 1);
    await g.touches('touchStart', [steering, await at({ x: -3, y: 5 }, 2)]);
    await sleep(60);
    await g.touches('touchMove', [steering, await at({ x: -2, y: 4 }, 2)]);
    await sleep(60);
    await g.touches('touchEnd', [await at({ x: -2, y: 4 }, 2)]);  // finger 2 lifts
    await sleep(150);
    let r = await g.report();
    check(r.page.pointer.downs === 1 && r.page.pointer.ups === 0,
        `the second finger reached the game: ${JSON.stringify(r.page.pointer)}`);
    check(r.joystick.touching && r.joystick.shown, `the stick let go: ${JSON.stringify(r.joystick)}`);
    near(r.joystick.centre[0], 0, 0.05, 'stick centre x while the second finger was down');
    // The first finger moves on: the same press, the same centre.
    await g.touches('touchMove', [await at({ x: 0, y: 1 }, 1)]);
    await sleep(150);
    r = await g.report();
    check(r.page.pointer.downs === 1, `a move of the first finger pressed again: ${JSON.stringify(r.page.pointer)}`);
    near(r.joystick.centre[0], 0, 0.05, 'stick centre x after the first finger moved');
    near(r.joystick.centre[1], 0, 0.05, 'stick centre y after the first finger moved');
    near(r.joystick.knob[1] - r.joystick.centre[1], 1, 0.05, 'knob y follows the first finger');
    await g.touches('touchEnd', []);
    r = await g.reportWhen((rep) => !rep.joystick.touching, 'the stick to let go');
    check(r.page.pointer.ups === 1, `one release: ${JSON.stringify(r.page.pointer)}`);
    await g.expectNoProblems();
});

test('the page fills the phone screen in portrait and the game letterboxes 9:16 inside it', async (g) => {
    await g.open('?scene=1');
    const layout = await g.page.evaluate(() => {
        const c = document.getElementById('canvas');
        const b = c.getBoundingClientRect();
        const css = getComputedStyle(c);
        return {
            box: [b.x, b.y, b.width, b.height], viewport: [innerWidth, innerHeight],
            buffer: [c.width, c.height], dpr: devicePixelRatio, touchAction: css.touchAction,
            bodyTouchAction: getComputedStyle(document.body).touchAction,
            scroll: [document.scrollingElement.scrollWidth, document.scrollingElement.scrollHeight],
            status: document.getElementById('status').hidden,
        };
    });
    check(layout.box.join() === `0,0,${layout.viewport.join()}`, `the canvas should cover the viewport: ${JSON.stringify(layout)}`);
    near(layout.buffer[0], layout.viewport[0] * layout.dpr, 1, 'canvas buffer width (sharp on a high-density screen)');
    check(layout.touchAction === 'none' && layout.bodyTouchAction === 'none', `touch-action: ${JSON.stringify(layout)}`);
    check(layout.scroll[0] <= layout.viewport[0] && layout.scroll[1] <= layout.viewport[1], `the page scrolls: ${JSON.stringify(layout)}`);
    check(layout.status, 'the loading line should be gone once the game runs');
    // A swipe does not scroll or zoom the page.
    await g.drag({ x: 0, y: -2 }, { x: 0, y: 4 }, 5, 100);
    await g.touch('touchEnd');
    const after = await g.page.evaluate(() => [scrollX, scrollY, visualViewport.scale]);
    check(after.join() === '0,0,1', `the page moved under a swipe: scroll/zoom ${after}`);
    await g.expectNoProblems();
});

test('the save and the stored settings survive a reload, kept in the browser storage', async (g) => {
    await g.open('?scene=1');
    await g.page.evaluate(() => Module.astrowingPersisted());
    const first = await g.page.evaluate(() => {
        const st = Module.FS.stat('/data/save.dat');
        return { size: st.size, mtime: st.mtime.getTime(), bytes: Array.from(Module.FS.readFile('/data/save.dat')),
                 files: Module.FS.readdir('/data') };
    });
    check(first.size === 274, `save.dat should have 274 bytes, has ${first.size}`);
    check((await g.report()).settings.MusicVolume === 0.75, 'a new save starts with music at 0.75');

    // A stored setting, written the way the game writes it.
    const stored = await g.page.evaluate(() => Module.ccall('astrowing_store_setting', 'number',
        ['string', 'number', 'number'], ['MusicVolume', 0.25, 1]));
    check(stored === 1, 'the setting could not be stored');
    await g.page.evaluate(() => Module.astrowingPersisted());
    // A file the game did not write reaches the storage when the page is hidden.
    await g.page.evaluate(() => {
        Module.FS.writeFile('/data/hidden-check.txt', 'kept');
        window.dispatchEvent(new Event('pagehide'));
        return Module.astrowingPersisted();
    });
    const inStorage = await g.page.evaluate(() => new Promise((resolve, reject) => {
        const open = indexedDB.open('/data');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
            const get = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').get('/data/hidden-check.txt');
            get.onsuccess = () => resolve(!!get.result);
            get.onerror = () => reject(get.error);
        };
    }));
    check(inStorage, 'a page hide should write the data folder to the browser storage');

    await g.reload();
    const again = await g.page.evaluate(() => {
        const st = Module.FS.stat('/data/save.dat');
        return { size: st.size, mtime: st.mtime.getTime(), bytes: Array.from(Module.FS.readFile('/data/save.dat')),
                 files: Module.FS.readdir('/data') };
    });
    check(again.bytes.join() === first.bytes.join(), 'save.dat reads back different bytes after a reload');
    check(again.mtime === first.mtime, `the game wrote save.dat again after the reload (${first.mtime} -> ${again.mtime})`);
    check(!again.files.some((f) => f.startsWith('save.dat.bad')), `a save was kept aside: ${again.files}`);
    const r = await g.report();
    check(r.settings.MusicVolume === 0.25, `the stored setting should read back 0.25, got ${r.settings.MusicVolume}`);
    check(r.ship !== null, 'the game scene should have its ship after the reload');
    await g.expectNoProblems();
});

test('an address cannot reset the save or move the data folder', async (g) => {
    await g.open('?scene=1');
    await g.page.evaluate(() => Module.astrowingPersisted());
    const before = await g.page.evaluate(() => Array.from(Module.FS.readFile('/data/save.dat')));
    await g.open('?scene=1&reset-save&data-dir=/tmp/elsewhere');
    const after = await g.page.evaluate(() => Array.from(Module.FS.readFile('/data/save.dat')));
    check(after.join() === before.join(), 'a link with ?reset-save changed the save');
    const r = await g.report();
    check(r.status.highscore === 0, `the banked points should stay 0, got ${r.status.highscore}`);
    check(r.ship !== null, 'the game scene should still have its ship');
    await g.expectNoProblems();
});

test('losing focus pauses the game without hanging the page; focus resumes it', async (g) => {
    await g.open('?scene=1');
    await g.page.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
    const paused = await g.reportWhen((rep) => rep.page.suspended, 'the game to pause');
    await sleep(300);
    const still = await g.report();  // answered: the page is not blocked
    check(still.frames === paused.frames, `frames ran while out of focus: ${paused.frames} -> ${still.frames}`);
    await g.page.evaluate(() => window.dispatchEvent(new FocusEvent('focus')));
    const back = await g.reportWhen((rep, before) => !rep.page.suspended && rep.frames > before + 5,
        'the game to resume', still.frames);
    check(back.game_time - still.game_time < 0.5, `the time away was caught up: ${still.game_time} -> ${back.game_time}`);
    await g.expectNoProblems();
});

test('the game\'s error lines reach the page', async (g) => {
    await g.open('?scene=1');
    await g.expectNoProblems();
    // A data folder that cannot be written: storing a setting fails, and the game logs why.
    const stored = await g.page.evaluate(() => {
        Module.FS.chmod('/data', 0o555);
        return Module.ccall('astrowing_store_setting', 'number', ['string', 'number', 'number'], ['Som', 0, 0]);
    });
    check(stored === 0, 'storing a setting in a read-only folder should fail');
    // The change stays pending: the game's settings writer tries it again at its next frame and
    // says why it failed, once, however often it tries while the folder stays read-only.
    await g.page.waitForFunction(() => astrowingPage.errors.length >= 2, null, { timeout: 10000 }).catch(() => null);
    await sleep(2500);  // two more of the writer's tries, once a second
    const errors = await g.page.evaluate(() => astrowingPage.errors.slice());
    check(errors.length === 2 && /^error: page: cannot store the setting Som: .*Permission denied/.test(errors[0]) &&
        /^error: the stored settings could not be written: .*Permission denied/.test(errors[1]),
        `the page should hold the store's error line and the writer's, once: ${JSON.stringify(errors)}`);
    check(g.problems.some((p) => p.includes('cannot store the setting Som')), 'the error line should reach the console');
    // With the folder writable again, the next try stores the change.
    await g.page.evaluate(() => Module.FS.chmod('/data', 0o755));
    const written = await g.page.waitForFunction(() => {
        try {
            return JSON.parse(Module.FS.readFile('/data/settings.json', { encoding: 'utf8' })).Som === 0;
        } catch (e) {
            return false;
        }
    }, null, { timeout: 10000 }).catch(() => null);
    check(written, 'the pending setting should be stored once the folder is writable');
});

test('a game that cannot start shows why on the page', async (g) => {
    await g.page.goto(`${g.base}/?scene=99`);
    await g.page.waitForFunction(() => astrowingPage.failed, null, { timeout: 60000 });
    const status = await g.page.evaluate(() => {
        const s = document.getElementById('status');
        return { text: s.textContent, shown: !s.hidden && getComputedStyle(s).display !== 'none' };
    });
    check(status.shown && /could not run/.test(status.text) && /no scene with build index 99/.test(status.text),
        `the page should say why it stopped: ${JSON.stringify(status)}`);
});

// ---------------------------------------------------------------------------------------------

async function main() {
    for (const f of ['index.html', 'astrowing.js', 'astrowing.wasm', 'astrowing.data'])
        check(fs.existsSync(path.join(BUILD, f)), `${BUILD}/${f} is missing: build with ./web.sh first`);
    const executablePath = findChromium();
    const profiles = fs.mkdtempSync(path.join(os.tmpdir(), 'astrowing-chromium-'));
    let passed = 0, failed = 0;
    try {
        for (const t of tests) {
            const server = await startServer({ root: BUILD, host: '127.0.0.1', port: 0 });
            const base = `http://127.0.0.1:${server.address().port}`;
            const context = await chromium.launchPersistentContext(fs.mkdtempSync(path.join(profiles, 'p')), {
                executablePath,
                headless: true,
                args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
                viewport: { width: 412, height: 915 },
                deviceScaleFactor: 2.625,
                isMobile: true,
                hasTouch: true,
            });
            const page = context.pages()[0] || (await context.newPage());
            const started = Date.now();
            try {
                const note = await t.fn(new GamePage(context, page, base));
                ++passed;
                console.log(`ok    ${t.name} (${((Date.now() - started) / 1000).toFixed(1)} s${note ? '; ' + note : ''})`);
            } catch (e) {
                ++failed;
                console.log(`FAIL  ${t.name}\n      ${String(e.message || e).split('\n').join('\n      ')}`);
            } finally {
                await context.close().catch(() => {});
                server.close();
            }
        }
    } finally {
        fs.rmSync(profiles, { recursive: true, force: true });
    }
    console.log(`browser: ${passed} passed, ${failed} failed`);
    return failed === 0 ? 0 : 1;
}

main().then((code) => process.exit(code), (e) => {
    console.error(`browser tests: error: ${e.stack || e}`);
    process.exit(1);
});
