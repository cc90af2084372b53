#!/usr/bin/env node
// Browser tests of Astrowing's phone build: Debian's Chromium, headless, as a 412 x 915 touch
// phone, driven by playwright-core with real touch events (CDP Input.dispatchTouchEvent).
//
//   node tools/web/browser-test/run.js [BUILD_DIR]      (default: <repo>/build/web)
//
// Each test gets its own server on 127.0.0.1 (a free port, so its own origin and storage).
// Environment: ASTROWING_CHROMIUM (the browser; default: chromium on PATH), ASTROWING_SHOTS
// (where test-drag.png, test-quit-card.png and test-second-tab.png go; default BUILD_DIR). Prints one line a test and
// "N passed, N failed"; exits 1 on any failure.
'use strict';
const fs = require('fs');
const http = require('http');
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
const MAX_PIXEL_RATIO = 1.5;  // the page's cap on the canvas's backing store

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
    async cdp_() {
        if (!this.cdp) this.cdp = await this.context.newCDPSession(this.page);
        return this.cdp;
    }
    async touch(type, point) {
        await this.touches(type, type === 'touchEnd' ? [] : [{ ...point, id: 1 }]);
    }
    // Fingers, each {x, y, id}, as Chromium takes them: touchStart puts down the ids it has not
    // seen, touchMove moves those listed (an id that is not down is put down), touchEnd lifts
    // those listed, or every finger when none is.
    async touches(type, points) {
        await this.cdp_();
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

// The pixels of a screenshot (a PNG buffer) inside `box` ([x, y, w, h] as fractions of its size)
// that `kind` picks: 'lit' (not near black), 'green' (the tests' own page colour, which the game
// never draws) or 'title' (the light cyan of the game's titles): their count, the box's area, and
// their bounding box in the screenshot's pixels.
async function pixelsIn(g, shot, box, kind) {
    return g.page.evaluate(async ([png, box, kind]) => {
        const img = new Image();
        img.src = 'data:image/png;base64,' + png;
        await img.decode();
        const c = document.createElement('canvas');
        c.width = img.width;
        c.height = img.height;
        const ctx = c.getContext('2d');
        ctx.drawImage(img, 0, 0);
        const x0 = Math.max(0, Math.floor(box[0] * img.width)), y0 = Math.max(0, Math.floor(box[1] * img.height));
        const w = Math.min(img.width - x0, Math.ceil(box[2] * img.width));
        const h = Math.min(img.height - y0, Math.ceil(box[3] * img.height));
        const px = ctx.getImageData(x0, y0, w, h).data;
        const pick = kind === 'lit' ? (r, g, b) => r + g + b > 60
            : kind === 'green' ? (r, g, b) => g > 150 && r < 100 && b < 100
            : (r, g, b) => r > 100 && r < 180 && g > 190 && b > 225;
        const out = { count: 0, area: w * h, minX: Infinity, minY: Infinity, maxX: -Infinity, maxY: -Infinity };
        for (let y = 0; y < h; ++y)
            for (let x = 0; x < w; ++x) {
                const i = (y * w + x) * 4;
                if (!pick(px[i], px[i + 1], px[i + 2])) continue;
                ++out.count;
                out.minX = Math.min(out.minX, x0 + x), out.maxX = Math.max(out.maxX, x0 + x);
                out.minY = Math.min(out.minY, y0 + y), out.maxY = Math.max(out.maxY, y0 + y);
            }
        return out;
    }, [shot.toString('base64'), box, kind]);
}
// The same, of a screenshot taken now at the page's own pixels, `box` in them.
async function pixelsOnScreen(g, box, kind) {
    const view = await g.page.evaluate(() => [innerWidth, innerHeight]);
    const shot = await g.page.screenshot({ scale: 'css' });
    return pixelsIn(g, shot, [box[0] / view[0], box[1] / view[1], box[2] / view[0], box[3] / view[1]], kind);
}

// ---------------------------------------------------------------------------------------------

const tests = [];
// test(name, fn(g, open), server options): g is a fresh phone; open(options) opens another.
const test = (name, fn, server = {}) => tests.push({ name, fn, server });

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

test('the page fills the phone screen in portrait: the game letterboxes 9:16, the backdrop fills the bars', async (g) => {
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
            loadingGone: document.getElementById('loading').classList.contains('done'),
            statusHidden: document.getElementById('status').hidden,
        };
    });
    check(layout.box.join() === `0,0,${layout.viewport.join()}`, `the canvas should cover the viewport: ${JSON.stringify(layout)}`);
    // The backing store is capped at ratio 1.5 (this phone's is 2.625).
    near(layout.buffer[0], layout.viewport[0] * Math.min(layout.dpr, MAX_PIXEL_RATIO), 1, 'canvas buffer width');
    near(layout.buffer[1], layout.viewport[1] * Math.min(layout.dpr, MAX_PIXEL_RATIO), 1, 'canvas buffer height');
    check(layout.touchAction === 'none' && layout.bodyTouchAction === 'none', `touch-action: ${JSON.stringify(layout)}`);
    check(layout.scroll[0] <= layout.viewport[0] && layout.scroll[1] <= layout.viewport[1], `the page scrolls: ${JSON.stringify(layout)}`);
    check(layout.loadingGone && layout.statusHidden, 'the loading screen should be gone once the game runs');

    // The bars above and below the 9:16 screen show the starfield, not black.
    await sleep(400);  // the loading screen fades out
    const shot = await g.page.screenshot({ path: path.join(SHOTS, 'test-game-tall.png') });
    const top = await pixelsIn(g, shot, [0, 0, 1, 0.08], 'lit');
    const band = { lit: top.count / top.area };
    check(band.lit > 0.02, `the bar above the game should show the starfield: ${(band.lit * 100).toFixed(1)} % of its pixels are lit`);

    // A swipe does not scroll or zoom the page.
    await g.drag({ x: 0, y: -2 }, { x: 0, y: 4 }, 5, 100);
    await g.touch('touchEnd');
    const after = await g.page.evaluate(() => [scrollX, scrollY, visualViewport.scale]);
    check(after.join() === '0,0,1', `the page moved under a swipe: scroll/zoom ${after}`);
    await g.expectNoProblems();
    return `${(band.lit * 100).toFixed(0)} % of the top bar lit`;
});

test('the game keeps clear of notches and rounded corners (safe-area insets)', async (g) => {
    const cdp = await g.cdp_();
    await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: { top: 48, bottom: 34, left: 0, right: 0 } });
    await g.open('?scene=1');
    const box = await g.page.evaluate(() => {
        const b = document.getElementById('canvas').getBoundingClientRect();
        return [b.x, b.y, b.width, b.height, innerHeight];
    });
    check(box[1] === 48 && Math.abs(box[1] + box[3] - (box[4] - 34)) < 1, `the canvas should sit between the insets: ${box}`);
    // Touch mapping follows the canvas: a drag from the ship steers it as before.
    await g.drag({ x: 0, y: -6.4 }, { x: 1, y: -6.4 }, 3, 60);
    const r = await g.reportWhen((rep) => rep.joystick.touching, 'the joystick to take the touch');
    near(r.joystick.centre[0], 0, 0.05, 'joystick centre x inside the insets');
    near(r.joystick.centre[1], -6.4, 0.05, 'joystick centre y inside the insets');
    await g.touch('touchEnd');
    await g.expectNoProblems();
});

test('the save and the stored settings survive a reload, kept in the browser storage', async (g) => {
    await g.open('?scene=1');
    await g.page.evaluate(() => Module.pagePersisted());
    const first = await g.page.evaluate(() => {
        const st = Module.FS.stat('/data/save.dat');
        return { size: st.size, mtime: st.mtime.getTime(), bytes: Array.from(Module.FS.readFile('/data/save.dat')),
                 files: Module.FS.readdir('/data') };
    });
    check(first.size === 274, `save.dat should have 274 bytes, has ${first.size}`);
    check((await g.report()).settings.MusicVolume === 0.75, 'a new save starts with music at 0.75');

    // A stored setting, written the way the game writes it.
    const stored = await g.page.evaluate(() => Module.ccall('page_store_setting', 'number',
        ['string', 'number', 'number'], ['MusicVolume', 0.25, 1]));
    check(stored === 1, 'the setting could not be stored');
    await g.page.evaluate(() => Module.pagePersisted());
    // A file the game did not write reaches the storage when the page is hidden.
    await g.page.evaluate(() => {
        Module.FS.writeFile('/data/hidden-check.txt', 'kept');
        window.dispatchEvent(new Event('pagehide'));
        return Module.pagePersisted();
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

test('the best run survives a reload, kept in the browser storage', async (g) => {
    await g.open('?scene=1');
    // best.json as the game writes it, handed to the storage as every atomic write of the game is.
    const best = '{\n "kills": 23,\n "score": 47,\n "seconds": {\n  "float": 55.25\n }\n}';
    await g.page.evaluate((text) => {
        Module.FS.writeFile('/data/best.json', text);
        Module.pagePersist();
        return Module.pagePersisted();
    }, best);
    await g.reload();
    const r = await g.report();
    check(r.best.score === 47 && r.best.kills === 23 && r.best.seconds === 55.25,
        `the best run should read back after the reload, got ${JSON.stringify(r.best)}`);
    const again = await g.page.evaluate(() => ({ text: Module.FS.readFile('/data/best.json', { encoding: 'utf8' }),
        files: Module.FS.readdir('/data') }));
    check(again.text === best, 'best.json reads back different bytes after a reload');
    check(!again.files.some((f) => f.startsWith('best.json.bad')), `the best run was kept aside: ${again.files}`);
    await g.expectNoProblems();
});

test('an address cannot reset the save or move the data folder', async (g) => {
    await g.open('?scene=1');
    await g.page.evaluate(() => Module.pagePersisted());
    const before = await g.page.evaluate(() => Array.from(Module.FS.readFile('/data/save.dat')));
    await g.open('?scene=1&reset-save&data-dir=/tmp/elsewhere');
    const after = await g.page.evaluate(() => Array.from(Module.FS.readFile('/data/save.dat')));
    check(after.join() === before.join(), 'a link with ?reset-save changed the save');
    const r = await g.report();
    check(r.status.highscore === 0, `the banked points should stay 0, got ${r.status.highscore}`);
    check(r.ship !== null, 'the game scene should still have its ship');
    await g.expectNoProblems();
});

test('a second tab of the same browser does not start while the first plays; once it is closed it does', async (g) => {
    await g.open('?scene=1');
    const second = new GamePage(g.context, await g.context.newPage(), g.base);
    await second.page.goto(`${g.base}/?scene=1`);
    await second.page.waitForFunction(() => astrowingPage.failed, null, { timeout: 60000 });
    const said = await second.page.evaluate(() => ({ errors: astrowingPage.errors.slice(), running: astrowingPage.running,
        shown: document.getElementById('status').textContent }));
    check(said.errors.some((e) => e.includes('already open in another tab')), `the second tab should say why: ${said.errors}`);
    check(said.shown.includes('already open in another tab'), `the page should show why: ${said.shown}`);
    check(!said.running, 'the second tab started the game');
    await second.page.screenshot({ path: path.join(SHOTS, 'test-second-tab.png') });
    // The first tab plays on.
    const before = await g.report();
    await g.reportWhen((rep, frames) => rep.frames > frames + 5, 'the first tab to go on', before.frames);
    await g.expectNoProblems();
    // Closed, it hands the store over: the second tab, reloaded, plays on the same save.
    await g.page.evaluate(() => Module.pagePersisted());
    const saved = await g.page.evaluate(() => Array.from(Module.FS.readFile('/data/save.dat')).join());
    await g.page.close();
    second.problems = [];  // the refusal, seen above, was the first load's
    await second.reload();
    const kept = await second.page.evaluate(() => Array.from(Module.FS.readFile('/data/save.dat')).join());
    check(kept === saved, 'the second tab should read the save the first one left');
    await second.expectNoProblems();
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
        return Module.ccall('page_store_setting', 'number', ['string', 'number', 'number'], ['Som', 0, 0]);
    });
    check(stored === 0, 'storing a setting in a read-only folder should fail');
    // The change stays pending: the game's settings writer tries it again each second, and as
    // each try fails the same way, the store's line is the only one.
    await sleep(2500);
    const errors = await g.page.evaluate(() => astrowingPage.errors.slice());
    check(errors.length === 1 && /^error: page: cannot store the setting Som: .*Permission denied/.test(errors[0]),
        `the page should hold the game's error line, once: ${JSON.stringify(errors)}`);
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

// A tap of one finger on an interface button, given by its centre in interface units from the
// screen's centre (y up), as the scenes place them.
async function tapButton(g, fromCentre) {
    const at = await g.pageOf({ x: fromCentre.x / PIXELS_PER_UNIT, y: fromCentre.y / PIXELS_PER_UNIT });
    await g.touch('touchStart', at);
    await sleep(60);
    await g.touch('touchEnd');
}
const PLAY = { x: 0, y: 96 }, EXIT = { x: 0, y: -150 };

test('a touch on PLAY in the menu starts the game scene', async (g) => {
    await g.open('?seed=5');
    let r = await g.report();
    check(r.scene === 0, `expected the menu (0), got ${r.scene}`);
    await tapButton(g, PLAY);
    r = await g.reportWhen((rep) => rep.scene === 1 && rep.ship !== null, 'the game scene and its ship', null, 8000);
    check(r.scene_loads.join() === '0,1', `scene loads: ${r.scene_loads}`);
    await g.expectNoProblems();
});

test('a touch on PLAY before the rest of the sprites is in waits on the menu, which plays on, until it is', async (g) => {
    // The data file's whole (its rest) is held back on its way from the fetching worker to the
    // page; its first part goes through.
    await g.page.addInitScript(() => {
        const Real = window.Worker;
        let held = [];
        window.releaseTheRest = () => {
            held.forEach((deliver) => deliver());
            held = null;
        };
        window.Worker = function (url) {
            const worker = new Real(url);
            let handler = null;
            worker.addEventListener('message', (m) => {
                if (!handler) return;
                if (m.data && m.data.bytes && held) held.push(() => handler(m));
                else handler(m);
            });
            Object.defineProperty(worker, 'onmessage', { set: (f) => { handler = f; }, get: () => handler });
            return worker;
        };
    });
    await g.open('?seed=5');
    check(!(await g.page.evaluate(() => astrowingPage.timing.everything)), 'the rest of the data should be held back');
    await tapButton(g, PLAY);
    await sleep(2500);  // past the start's own delay before the game scene
    let r = await g.report();
    check(r.scene === 0 && r.scene_loads.join() === '0', `the menu should wait for the later data: ${r.scene_loads}`);
    await sleep(300);
    const later = await g.report();
    check(later.frames > r.frames, `the menu should go on meanwhile: ${r.frames} frames, then ${later.frames}`);
    await g.page.evaluate(() => window.releaseTheRest());
    r = await g.reportWhen((rep) => rep.scene === 1 && rep.ship !== null, 'the game scene once the rest is in', null, 8000);
    check(r.scene_loads.join() === '0,1', `scene loads: ${r.scene_loads}`);
    await g.expectNoProblems();
});

test('EXIT on a page stops the game behind a card, and a tap on it brings the menu back', async (g) => {
    await g.open('?seed=5');
    await tapButton(g, EXIT);
    let r = await g.reportWhen((rep) => rep.time_scale === 0, 'the game to stop');
    check(!r.page.suspended && r.scene === 0, `the page should still run the menu: ${JSON.stringify(r.page)}`);
    await sleep(300);
    await g.page.screenshot({ path: path.join(SHOTS, 'test-quit-card.png') });
    const still = await g.report();
    check(still.game_time === r.game_time, `game time ran behind the card: ${r.game_time} -> ${still.game_time}`);
    await tapButton(g, PLAY);  // anywhere on the card
    r = await g.reportWhen((rep) => rep.scene_loads.length === 2 && rep.time_scale === 1, 'the menu again');
    check(r.scene_loads.join() === '0,0', `a tap on the card should bring back the menu only: ${r.scene_loads}`);
    await g.expectNoProblems();
});

// A key pressed and let go, as a tablet's keyboard does.
async function press(g, key) {
    await g.page.keyboard.down(key);
    await sleep(50);
    await g.page.keyboard.up(key);
    await sleep(120);
}

test('keys walk the menus and steer the ship; the quit card takes Enter', async (g) => {
    await g.open('?seed=5');
    // The first press shows the focus on PLAY; then down to SHOP and in, and back by Escape.
    await press(g, 'ArrowDown');
    await press(g, 'ArrowDown');
    await press(g, 'Enter');
    let r = await g.reportWhen((rep) => rep.scene === 3, 'the shop');
    await g.page.screenshot({ path: path.join(SHOTS, 'test-keys-shop.png') });
    await press(g, 'Escape');
    r = await g.reportWhen((rep) => rep.scene === 0 && rep.scene_loads.length === 3, 'the menu again');
    // EXIT (the fourth button) stops the game behind the card; Enter on it brings the menu back.
    for (let i = 0; i < 3; ++i) await press(g, 'ArrowDown');
    await press(g, 'Enter');
    r = await g.reportWhen((rep) => rep.time_scale === 0, 'the game to stop behind the card');
    await g.page.screenshot({ path: path.join(SHOTS, 'test-keys-quit-card.png') });
    await press(g, 'Enter');
    r = await g.reportWhen((rep) => rep.scene_loads.length === 4 && rep.time_scale === 1, 'the menu after the card');
    check(r.scene_loads.join() === '0,3,0,0', `scene loads: ${r.scene_loads}`);
    // PLAY, then Right held: the ship flies right, steered by the keys.
    await press(g, 'Enter');
    r = await g.reportWhen((rep) => rep.scene === 1 && rep.ship !== null, 'the game scene', null, 8000);
    const x0 = r.ship.x;
    await g.page.keyboard.down('ArrowRight');
    r = await g.reportWhen((rep, x) => rep.ship.x > x + 1, 'the ship to fly right', x0);
    await g.page.keyboard.up('ArrowRight');
    check(r.joystick.source === 'keys' && !r.joystick.shown, `keys should steer, no circles: ${JSON.stringify(r.joystick)}`);
    check(r.page.pointer.downs === 0, `no pointer at all: ${JSON.stringify(r.page.pointer)}`);
    await g.expectNoProblems();
});

test('the WebGL context the page makes early is the one the game asks for', async (g) => {
    await g.page.addInitScript(() => {
        const made = HTMLCanvasElement.prototype.getContext;
        window.contextCalls = [];
        HTMLCanvasElement.prototype.getContext = function (type, attributes) {
            window.contextCalls.push({ canvas: this.id, type, attributes: { ...attributes } });
            return made.call(this, type, attributes);
        };
    });
    await g.open('');
    const { calls, wanted, got } = await g.page.evaluate(() => ({
        calls: window.contextCalls.filter((c) => c.canvas === 'canvas'),
        wanted: astrowingPage.glAttributes,
        got: document.getElementById('canvas').getContext('webgl').getContextAttributes(),
    }));
    // The page's call comes first and sets the context; the game's must ask for the same kind and
    // attributes, or it would silently get another than it asked for.
    check(calls.length >= 2 && calls[0].type === 'webgl', `the page and then the game should ask: ${JSON.stringify(calls)}`);
    for (const c of calls.slice(1)) {
        const asked = Object.fromEntries(Object.keys(wanted).map((k) => [k, !!c.attributes[k]]));
        check(c.type === 'webgl' && JSON.stringify(asked) === JSON.stringify(wanted),
            `the game asked for ${c.type} ${JSON.stringify(c.attributes)}, the page made ${JSON.stringify(wanted)}`);
    }
    check(got.alpha === wanted.alpha && got.depth === wanted.depth && got.stencil === wanted.stencil,
        `the context has ${JSON.stringify(got)}`);
    await g.expectNoProblems();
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


test('sound starts only after the first touch, and pauses and resumes with the page\'s visibility', async (g) => {
    await g.open('?scene=1&seed=3');
    const state = () => g.page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state);
    // Before a touch there is no sound: the audio device is not open yet (no context; it opens
    // after the first frame) or its context is held.
    const before = await state();
    check(!before || before === 'suspended', `before a touch the browser keeps sound off, the context is ${before}`);
    const centre = await g.pageOf({ x: 0, y: 0 });
    await g.touch('touchStart', centre);
    await g.touch('touchEnd');
    await g.page.waitForFunction(() => Module.SDL2.audioContext.state === 'running', null, { timeout: 5000 })
        .catch(() => {});
    check(await state() === 'running', `after a touch sound plays, the context is ${await state()}`);

    const setHidden = (hidden) => g.page.evaluate((h) => {
        Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
        Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
        document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await setHidden(true);
    const hidden = await g.reportWhen((r) => r.page.suspended, 'the game and its sound to pause');
    await sleep(300);
    check(await state() === 'suspended', `a hidden page suspends the sound, the context is ${await state()}`);
    const still = await g.report();
    check(still.frames === hidden.frames, `frames ran while hidden: ${hidden.frames} -> ${still.frames}`);
    await setHidden(false);
    await g.reportWhen((r, before) => !r.page.suspended && r.frames > before + 5,
        'the game and its sound to resume', still.frames);
    await g.page.waitForFunction(() => Module.SDL2.audioContext.state === 'running', null, { timeout: 5000 })
        .catch(() => {});
    check(await state() === 'running', `the sound comes back with the page, the context is ${await state()}`);
    await g.expectNoProblems();
});

test('held sideways, the page shows the "turn your phone" card over the paused game', async (g) => {
    await g.open('?scene=1&seed=4');
    // A tap first, so that sound plays.
    await g.touch('touchStart', await g.pageOf({ x: 0, y: 0 }));
    await g.touch('touchEnd');
    await g.page.waitForFunction(() => Module.SDL2.audioContext.state === 'running', null, { timeout: 5000 });
    await g.page.setViewportSize({ width: 915, height: 412 });
    await g.page.waitForFunction(() => !document.getElementById('turn').hidden, null, { timeout: 5000 });
    const paused = await g.reportWhen((r) => r.page.suspended, 'the game to pause in landscape');
    const sound = await g.page.evaluate(() => Module.SDL2.audioContext.state);
    check(sound === 'suspended', `the sound should stop in landscape: ${sound}`);
    await sleep(400);
    const card = await g.page.evaluate(() => {
        const t = document.getElementById('turn');
        const b = t.getBoundingClientRect();
        return { text: t.innerText, box: [b.width, b.height], view: [innerWidth, innerHeight] };
    });
    await g.page.screenshot({ path: path.join(SHOTS, 'test-landscape.png') });
    check(/Turn your phone/.test(card.text) && card.box.join() === card.view.join(), `the card should cover the page: ${JSON.stringify(card)}`);
    const still = await g.report();
    check(still.frames === paused.frames, `frames ran in landscape: ${paused.frames} -> ${still.frames}`);
    await g.page.setViewportSize({ width: 412, height: 915 });
    await g.page.waitForFunction(() => document.getElementById('turn').hidden, null, { timeout: 5000 });
    await g.reportWhen((r, before) => !r.page.suspended && r.frames > before + 5,
        'the game to resume upright', still.frames);
    await g.page.waitForFunction(() => Module.SDL2.audioContext.state === 'running', null, { timeout: 5000 });
    await g.expectNoProblems();
});

test('the loading screen shows one progress bar over every file, in the game\'s look', async (g) => {
    const cdp = await g.cdp_();
    await cdp.send('Network.enable');
    // A slow line, so that the loading screen stays long enough to be seen.
    await cdp.send('Network.emulateNetworkConditions', {
        offline: false, latency: 80, downloadThroughput: 2.5e6 / 8, uploadThroughput: 1e6 / 8 });
    await g.page.goto(`${g.base}/`);
    const seen = [];
    let shot = false;
    for (let i = 0; i < 400; ++i) {
        const p = await g.page.evaluate(() => ({ progress: astrowingPage.progress || 0, first: !!astrowingPage.timing.firstFrame }));
        if (p.first) break;
        seen.push(p.progress);
        if (!shot && p.progress > 0.4 && p.progress < 0.9) {
            await g.page.screenshot({ path: path.join(SHOTS, 'test-loading.png') });
            shot = true;
        }
        await sleep(25);
    }
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    await g.started();
    check(shot, `the bar never showed between 40 and 90 %: ${seen.map((x) => x.toFixed(2)).join(' ')}`);
    check(seen.every((x, i) => i === 0 || x >= seen[i - 1]), 'the bar went back');
    check(seen.some((x) => x > 0 && x < 0.3) && seen.some((x) => x > 0.9), `the bar should move through the download: ${seen.map((x) => x.toFixed(2)).join(' ')}`);
    const bar = await g.page.evaluate(() => ({ done: document.getElementById('loading').classList.contains('done'),
        fill: document.getElementById('fill').style.clipPath }));
    check(bar.done && /inset\(0(px)? 0(px|%)? 0(px)? 0(px)?\)|inset\(0px\)|inset\(0 0\.00% 0 0\)/.test(bar.fill), `the bar should be full and the screen gone: ${JSON.stringify(bar)}`);
    await g.expectNoProblems();
    return `${seen.length} samples`;
});

test('the menu fills a tall phone', async (g) => {
    await g.page.setViewportSize({ width: 390, height: 960 });
    await g.open('');
    const r = await g.report();
    check(r.scene === 0, `expected the menu scene (0), got ${r.scene}`);
    await sleep(400);  // the loading screen fades out
    await g.page.screenshot({ path: path.join(SHOTS, 'test-menu.png') });
    const backdrop = await g.page.evaluate(() => ({ ...astrowingPage.backdrop, image: getComputedStyle(document.body).backgroundImage }));
    check(backdrop.shown === 0 && /^url\("blob:/.test(backdrop.image), `the menu's starfield should be behind the bars: ${JSON.stringify(backdrop)}`);
    await g.expectNoProblems();
});

// The page paints the first scene's starfield with its own painter, in a worker (on its own
// thread without workers), while the program downloads: the loading screen shows it, and the
// program takes it for its first draw. (On a line so fast that the program starts before the
// painting is done, the game paints its own.)
test('the loading screen shows the starfield the page painted, and the game takes it as its own', async (first, open) => {
    // Each a first visit, on a phone of its own, on the slow phone's line.
    for (const [query, kind, name, workers] of [['', 0, 'starfieldMenu', true], ['?scene=1', 1, 'starfieldGame', true],
        ['', 0, 'starfieldMenu', false]]) {
        const which = `${query || 'the menu'}${workers ? '' : ' without workers'}`;
        const g = query || !workers ? await open() : first;
        if (!workers) await g.page.addInitScript(() => { delete window.Worker; });
        const cdp = await g.cdp_();
        await cdp.send('Network.enable');
        await cdp.send('Network.emulateNetworkConditions', {
            offline: false, latency: 60, downloadThroughput: 9e6 / 8, uploadThroughput: 1.5e6 / 8 });
        await g.open(query);
        await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
        const seen = await g.page.evaluate(() => ({ ...astrowingPage.backdrop,
            loading: getComputedStyle(document.getElementById('loading')).backgroundImage }));
        check(seen.painted[0] === kind && seen.shown === kind && seen.handed === name && seen.taken === true,
            `${which}: the page should paint the first scene's starfield first and the game take it: ${JSON.stringify(seen)}`);
        check(/^url\("blob:/.test(seen.loading), `${which}: the loading screen should show it: ${seen.loading}`);
        if (workers) {
            // The other scene's too, once the game runs; both off the page's thread.
            const other = await g.page.waitForFunction(() => astrowingPage.backdrop.painted.length === 2 && astrowingPage.backdrop,
                null, { timeout: 10000 }).then((h) => h.jsonValue(), () => null);
            check(other && other.painted.join() === `${kind},${1 - kind}` && other.inWorker.join() === `${kind},${1 - kind}`,
                `${which}: the other scene's starfield should be painted in a worker: ${JSON.stringify(other)}`);
        } else {
            check(seen.inWorker.length === 0, `${which}: no worker should have painted: ${JSON.stringify(seen)}`);
        }
        // The loading screen shown again, whole: its sky is lit with the starfield.
        await g.page.evaluate(() => {
            const loading = document.getElementById('loading');
            loading.style.transition = 'none';
            loading.classList.remove('done');
        });
        await sleep(100);
        const view = await g.page.evaluate(() => [innerWidth, innerHeight]);
        const sky = await pixelsOnScreen(g, [0, view[1] * 0.75, view[0], view[1] * 0.2], 'lit');
        check(sky.count > sky.area * 0.02, `${which}: the loading screen's sky should show stars: ${JSON.stringify(sky)}`);
        await g.expectNoProblems();
    }
});

test('a page whose starfield painter cannot run keeps its plain loading screen, and the game paints its own', async (g) => {
    // Bytes that are no WebAssembly module, in the painter's place.
    await g.page.route(/starfield-painter\.wasm/, (route) => route.fulfill({
        status: 200, contentType: 'application/wasm', body: Buffer.from('not a module') }));
    await g.open('');
    await sleep(400);  // the loading screen fades out
    const seen = await g.page.evaluate(() => ({ ...astrowingPage.backdrop, notices: astrowingPage.notices,
        loading: getComputedStyle(document.getElementById('loading')).backgroundImage }));
    check(seen.painted.length === 0 && seen.handed === null && seen.loading === 'none',
        `the loading screen should keep its plain look: ${JSON.stringify(seen)}`);
    check(seen.notices.some((n) => /could not paint its starfield/.test(n)), `the page should say why: ${JSON.stringify(seen.notices)}`);
    const r = await g.report();
    check(r.scene === 0, `expected the menu (0), got ${r.scene}`);
    const view = await g.page.evaluate(() => [innerWidth, innerHeight]);
    const sky = await pixelsOnScreen(g, [0, view[1] * 0.75, view[0], view[1] * 0.2], 'lit');
    check(sky.count > sky.area * 0.02, `the menu should show its own starfield: ${JSON.stringify(sky)}`);
    await g.expectNoProblems();
});

test('the game draws its scene\'s backdrop into the bars: nothing of the page shows through them', async (g) => {
    for (const query of ['?scene=1', '']) {
        await g.open(query);
        await sleep(400);  // the loading screen fades out
        // A page colour the game never draws, in place of the page's starfield.
        await g.page.evaluate(() => { document.body.style.background = '#00ff00'; });
        await sleep(100);
        const view = await g.page.evaluate(() => [innerWidth, innerHeight]);
        const bar = Math.floor((view[1] - view[0] * 800 / 450) / 2) - 2;  // above and below the 9:16 screen
        check(bar > 40, `this phone should have bars: ${view}`);
        for (const box of [[0, 0, view[0], bar], [0, view[1] - bar, view[0], bar]]) {
            const seen = await pixelsOnScreen(g, box, 'green');
            check(seen.count === 0, `${query || 'the menu'}: the page shows through ${seen.count} pixels of the bar at y ${box[1]}`);
        }
    }
    await g.expectNoProblems();
});

test('the loading screen\'s title lies where the menu draws its own: the hand-over shows one title', async (g) => {
    await g.open('');
    await sleep(400);  // the loading screen has faded out over the menu
    const box = await g.page.evaluate(() => {
        const r = document.getElementById('loading-title').getBoundingClientRect();
        return [r.x - 12, r.y - 12, r.width + 24, r.height + 24];
    });
    const menu = await pixelsOnScreen(g, box, 'title');
    // The loading screen shown again, whole, over the menu.
    await g.page.evaluate(() => {
        const loading = document.getElementById('loading');
        loading.style.transition = 'none';
        loading.classList.remove('done');
    });
    await sleep(100);
    const loading = await pixelsOnScreen(g, box, 'title');
    check(menu.count > 1000, `the menu's title should be there: ${JSON.stringify(menu)}`);
    for (const side of ['minX', 'maxX', 'minY', 'maxY'])
        near(loading[side], menu[side], 2, `the loading title's ${side} against the menu's`);
    near(loading.count, menu.count, menu.count * 0.15, 'the loading title\'s pixels against the menu\'s');
    await g.expectNoProblems();
});

// Everything the page downloads until its first frame (and a moment after), its workers' fetches
// included (the page's data file comes through one), as the browser reports each response: its
// body as it came over the wire and its headers.
async function transfer(g) {
    const cdp = await g.cdp_();
    const requests = new Map();
    g.page.on('request', (r) => {
        if (/^https?:/.test(r.url())) requests.set(r, { url: r.url(), encoding: '', status: 0, bytes: 0 });
    });
    g.page.on('requestfinished', async (r) => {
        const entry = requests.get(r);
        if (!entry) return;
        const [response, sizes] = await Promise.all([r.response(), r.sizes()]);
        Object.assign(entry, {
            status: response ? response.status() : 0,
            encoding: (response && response.headers()['content-encoding']) || '',
            bytes: Math.max(0, sizes.responseBodySize) + Math.max(0, sizes.responseHeadersSize),
            done: true,
        });
    });
    g.page.on('requestfailed', (r) => {
        if (requests.has(r)) requests.get(r).done = true;
    });
    await cdp.send('Network.enable');
    return {
        cdp,
        requests,
        // Waits until every response has come in whole (at most `ms`).
        settled: async (ms) => {
            const end = Date.now() + ms;
            while (Date.now() < end && [...requests.values()].some((r) => !r.done)) await sleep(50);
        },
        total: () => [...requests.values()].reduce((s, r) => s + r.bytes, 0),
        of: (name) => [...requests.values()].find((r) => new URL(r.url).pathname === `/${name}`),
    };
}

test('the first visit downloads at most 0.9 MB, compressed with brotli', async (g) => {
    const net = await transfer(g);
    await g.open('');
    // What the browser asks for at once, the icons the page names at its first frame included.
    await sleep(800);
    await net.settled(3000);
    const total = net.total();
    for (const name of ['astrowing.wasm', 'astrowing.js', 'astrowing.data', '']) {
        const r = net.of(name);
        check(r && r.status === 200, `${name || 'the page'} was not downloaded: ${JSON.stringify(r)}`);
        check(r.encoding === 'br', `${name || 'the page'} should come with brotli: ${JSON.stringify(r)}`);
    }
    check(total <= 0.9e6, `the first visit downloaded ${(total / 1e6).toFixed(3)} MB: ${JSON.stringify([...net.requests.values()])}`);
    await g.expectNoProblems();
    const each = [...net.requests.values()].map((r) => `${new URL(r.url).pathname.slice(1) || 'page'} ${(r.bytes / 1e3).toFixed(0)}`);
    return `figure: ${(total / 1e6).toFixed(3)} MB in ${net.requests.size} responses, ` +
        `${((0.9e6 - total) / 1e3).toFixed(0)} kB under the 0.900 MB limit (kB: ${each.join(', ')})`;
});

test('first frame on a 9 Mbit/s phone with a 4x slower processor, beside the page served as before', async (g, open) => {
    // The phone profile of the browser's own "fast 4G": 9 Mbit/s down, 1.5 up, 60 ms round trip.
    const slow = async (phone) => {
        const net = await transfer(phone);
        await net.cdp.send('Network.emulateNetworkConditions', {
            offline: false, latency: 60, downloadThroughput: 9e6 / 8, uploadThroughput: 1.5e6 / 8 });
        await net.cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
        await net.cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
        await phone.open('');
        const atFirst = await phone.page.evaluate(() => ({ ...astrowingPage.timing, report: astrowingPage.report() }));
        await phone.page.waitForFunction(() => astrowingPage.timing.everything, null, { timeout: 60000 });
        const t = await phone.page.evaluate(() => astrowingPage.timing);
        await net.cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
        await net.settled(3000);
        const r = await phone.report();
        return { first: t.firstFrame, downloaded: t.downloaded, everything: t.everything, scene: r.scene,
            frames: r.frames, loads: atFirst.report.scene_loads, bytes: net.total() };
    };
    // As the page was served before: every file as it is, asked again on every visit.
    const before = await slow(await open({ compress: false }));
    const now = await slow(g);
    const line = (m) => `${(m.first / 1000).toFixed(2)} s (everything in at ${(m.everything / 1000).toFixed(2)} s, ` +
        `${(m.bytes / 1e6).toFixed(2)} MB)`;
    // A measurement, not a pass/fail on speed: both pages must start, and the figures are printed
    // against the goal (1.0 s) and side by side with the page served as before.
    // The first frame is the game's own, the menu drawn whole: the program starts before its data
    // is in, and nothing it runs before then counts. It needs the program and the data's first
    // part (the fonts and the menu's sprites: a picture drawn that is not in is an error, which the
    // page reports); the rest may come after it.
    for (const [which, m] of [['now', now], ['before', before]]) {
        check(Number.isFinite(m.first) && m.first > 0, `the ${which} page never drew a first frame: ${JSON.stringify(m)}`);
        check(m.first >= m.downloaded && m.scene === 0 && m.frames >= 1 && m.loads.join() === '0',
            `the ${which} page's first frame came before the menu could be drawn: ${JSON.stringify(m)}`);
        check(m.everything >= m.downloaded, `the ${which} page's whole data came before its first part: ${JSON.stringify(m)}`);
    }
    await g.expectNoProblems();
    return `figure: now ${line(now)}, before ${line(before)} (${(now.first / before.first).toFixed(2)} x); ` +
        `goal 1.00 s ${now.first <= 1000 ? 'met' : 'missed'}`;
});

// The frame intervals over `ms` while a finger circles round `centre` (none: no finger), on a
// page whose astrowingPage.frameLog gives them.
async function frameShare(g, centre, ms) {
    if (centre) await g.touch('touchStart', centre);
    const log = g.page.evaluate((ms) => astrowingPage.frameLog(ms), ms);
    const start = Date.now();
    let i = 0;
    while (Date.now() - start < ms) {
        const a = (i++ / 40) * Math.PI * 2;
        if (centre) await g.touch('touchMove', { x: centre.x + Math.cos(a) * 60, y: centre.y + Math.sin(a) * 60 });
        await sleep(30);
    }
    const frames = await log;
    if (centre) await g.touch('touchEnd');
    return {
        frames,
        over: frames.filter((t) => t > 20).length / Math.max(1, frames.length),
        mean: frames.reduce((s, t) => s + t, 0) / Math.max(1, frames.length),
    };
}

test('the frame times of a 10 s drag, beside the same game left alone', async (g) => {
    await g.open('?scene=1&seed=6');
    // The same scene on the same machine with no finger: its slow frames are the machine's load
    // and the drawing's, which the drag must not add to.
    const alone = await frameShare(g, null, 10000);
    await g.reload();
    const drag = await frameShare(g, await g.pageOf({ x: 0, y: -4 }), 10000);
    // A measurement, not a pass/fail on speed: both runs must draw frames, and the share of slow
    // ones is printed against the goal (under 2 % over 20 ms) and beside the game left alone.
    check(drag.frames.length > 0 && alone.frames.length > 0,
        `no frames drawn in 10 s: ${drag.frames.length} dragged, ${alone.frames.length} alone`);
    const beyond = drag.over - alone.over;
    await g.expectNoProblems();
    return `figure: ${drag.frames.length} frames, mean ${drag.mean.toFixed(1)} ms, ${(drag.over * 100).toFixed(2)} % over 20 ms ` +
        `(goal under 2 %: ${drag.over < 0.02 ? 'met' : 'missed'}); left alone ${(alone.over * 100).toFixed(2)} %, ` +
        `so the drag adds ${(beyond * 100).toFixed(2)} %`;
});

test('after one visit the game starts with the network cut off; a new version replaces the kept one', async (g) => {
    // What an older version of the site left in this browser: its cache, which the worker of
    // this version deletes once it has stored its own.
    await g.page.addInitScript(() => {
        if (sessionStorage.getItem('seeded')) return;
        sessionStorage.setItem('seeded', '1');
        caches.open('astrowing-0123456789ab').then((c) => c.put('/old-file', new Response('old')));
    });
    const server = await startServer({ root: BUILD, host: '127.0.0.1', port: 0 });
    g.base = `http://127.0.0.1:${server.address().port}`;
    const version = JSON.parse(fs.readFileSync(path.join(BUILD, 'site.json'), 'utf8')).version;
    const kept = () => g.page.evaluate(async () => {
        await navigator.serviceWorker.ready;
        const keys = await caches.keys();
        const counts = [];
        for (const k of keys) counts.push((await (await caches.open(k)).keys()).length);
        return { keys, counts, controlled: !!navigator.serviceWorker.controller };
    });
    try {
        await g.open('');
        let k;
        const until = Date.now() + 15000;
        do {
            await sleep(200);
            k = await kept();
        } while (Date.now() < until && !(k.keys.length === 1 && k.controlled));
        check(k.keys.length === 1 && k.keys[0] === `astrowing-${version}` && k.controlled,
            `this version should replace the old one: ${JSON.stringify(k)}`);
        check(k.counts[0] >= 6, `the kept version should hold the page and its files: ${JSON.stringify(k)}`);
    } finally {
        server.closeAllConnections();
        server.close();
    }
    // No server, and no network: the game starts from what the browser kept.
    await g.context.setOffline(true);
    g.problems.length = 0;
    await g.reload();
    const r = await g.report();
    check(r.scene === 0 && r.frames >= 5, `the game should run offline: ${JSON.stringify(r && r.page)}`);
    await g.expectNoProblems();
});

test('serve.js serves the page\'s own files only, compressed and cached as they should be', async (g) => {
    const server = await startServer({ root: BUILD, host: '127.0.0.1', port: 0 });
    const port = server.address().port;
    const get = (pathName, headers = {}) => new Promise((resolve, reject) => {
        const req = http.request({ host: '127.0.0.1', port, path: pathName, headers }, (res) => {
            const body = [];
            res.on('data', (b) => body.push(b));
            res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(body) }));
        });
        req.on('error', reject);
        req.end();
    });
    const site = JSON.parse(fs.readFileSync(path.join(BUILD, 'site.json'), 'utf8'));
    try {
        for (const name of ['', 'index.html', 'astrowing.js', 'astrowing.wasm', 'astrowing.data', 'manifest.webmanifest',
            'sw.js', 'icons/icon-192.png', 'icons/icon-512.png', 'art/ship.png']) {
            const r = await get(`/${name}`);
            check(r.status === 200, `/${name} should be served: ${r.status}`);
        }
        for (const name of ['CMakeCache.txt', 'compile_commands.json', 'libastrowing_game.a', 'site.json',
            'astrowing.wasm.br', 'astrowing.js.gz', 'Makefile', 'tests/', 'CMakeFiles/', '../CMakeLists.txt',
            '%2e%2e/CMakeLists.txt', 'icons/../CMakeCache.txt', 'astrowing-art/icon-192.png', 'test-drag.png',
            'index.html/', 'ASTROWING.JS']) {
            const r = await get(`/${name}`);
            check(r.status === 404, `/${name} should be 404, got ${r.status}`);
        }
        const post = await new Promise((resolve) => {
            http.request({ host: '127.0.0.1', port, path: '/', method: 'POST' }, (res) => { res.resume(); resolve(res.statusCode); }).end();
        });
        check(post === 405, `a POST should be refused, got ${post}`);

        const wasm = site.files['astrowing.wasm'];
        const cases = [
            { accept: 'gzip, deflate, br', encoding: 'br', length: wasm.br },
            { accept: 'gzip', encoding: 'gzip', length: wasm.gzip },
            { accept: 'br;q=0, gzip', encoding: 'gzip', length: wasm.gzip },
            { accept: '', encoding: undefined, length: wasm.size },
        ];
        for (const c of cases) {
            const r = await get(`/astrowing.wasm?v=${wasm.hash}`, { 'accept-encoding': c.accept });
            check(r.headers['content-encoding'] === c.encoding && Number(r.headers['content-length']) === c.length &&
                r.headers['content-type'] === 'application/wasm' && /immutable/.test(r.headers['cache-control']) &&
                r.headers.vary === 'Accept-Encoding',
            `accept-encoding "${c.accept}": ${JSON.stringify(r.headers)}`);
        }
        // An address without the current version, the page, the worker and the manifest are revalidated.
        for (const name of ['astrowing.wasm?v=0000', 'astrowing.wasm', '', 'sw.js', 'manifest.webmanifest']) {
            const r = await get(`/${name}`, { 'accept-encoding': 'br' });
            check(r.headers['cache-control'] === 'no-cache' && r.headers.etag, `/${name}: ${JSON.stringify(r.headers)}`);
            const again = await get(`/${name}`, { 'accept-encoding': 'br', 'if-none-match': r.headers.etag });
            check(again.status === 304, `/${name} with its ETag should be 304, got ${again.status}`);
        }
        const manifest = JSON.parse((await get('/manifest.webmanifest')).body.toString());
        check(manifest.display === 'fullscreen' && manifest.orientation === 'portrait' && manifest.theme_color &&
            manifest.icons.some((i) => i.sizes === '512x512' && i.purpose === 'maskable') && manifest.icons.some((i) => i.sizes === '192x192'),
        `manifest: ${JSON.stringify(manifest)}`);
    } finally {
        server.close();
    }
});

// ---------------------------------------------------------------------------------------------

async function main() {
    for (const f of ['site.json', 'index.html', 'astrowing.js', 'astrowing.wasm', 'astrowing.data', 'sw.js', 'manifest.webmanifest'])
        check(fs.existsSync(path.join(BUILD, f)), `${BUILD}/${f} is missing: build with ./web.sh first`);
    const executablePath = findChromium();
    const profiles = fs.mkdtempSync(path.join(os.tmpdir(), 'astrowing-chromium-'));
    const only = process.env.ASTROWING_BROWSER_TESTS ? new RegExp(process.env.ASTROWING_BROWSER_TESTS) : null;
    // A phone in its own browser profile, served by its own server (its own origin and storage).
    const phone = async (serverOptions = {}) => {
        const server = await startServer({ root: BUILD, host: '127.0.0.1', port: 0, ...serverOptions });
        const base = `http://127.0.0.1:${server.address().port}`;
        const context = await chromium.launchPersistentContext(fs.mkdtempSync(path.join(profiles, 'p')), {
            executablePath,
            headless: true,
            // (No --disable-background-networking: it also stops the service worker's update checks.)
            args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-component-update', '--disable-sync'],
            viewport: { width: 412, height: 915 },
            deviceScaleFactor: 2.625,
            isMobile: true,
            hasTouch: true,
        });
        const page = context.pages()[0] || (await context.newPage());
        const g = new GamePage(context, page, base);
        g.close = async () => {
            await context.close().catch(() => {});
            server.close();
        };
        return g;
    };
    let passed = 0, failed = 0;
    try {
        for (const t of tests) {
            if (only && !only.test(t.name)) continue;
            const started = Date.now();
            const opened = [];
            const open = async (options) => {
                const g = await phone(options);
                opened.push(g);
                return g;
            };
            try {
                const g = await open(t.server);
                const note = await t.fn(g, open);
                ++passed;
                console.log(`ok    ${t.name} (${((Date.now() - started) / 1000).toFixed(1)} s${note ? '; ' + note : ''})`);
            } catch (e) {
                ++failed;
                console.log(`FAIL  ${t.name}\n      ${String(e.message || e).split('\n').join('\n      ')}`);
            } finally {
                for (const g of opened) await g.close();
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
