#!/usr/bin/env node
// Where a slow phone's start goes: opens the page as the browser test's slow phone does (9 Mbit/s,
// 60 ms, a 4x slower processor, nothing cached) and prints, per run, when each file arrived and
// when the program was compiled, started and drew its first frame (ms since navigation). The
// data file, fetched by a worker, is not among the page's files: "first part in" says when the
// program and what its first frame needs were in, "every file in" when the whole data file was.
//
//   node tools/web/browser-test/start-profile.js [BUILD_DIR] [RUNS] [--cpuprofile FILE]
//
// With --cpuprofile, Chromium's profile of the last run is written to FILE (open it in the
// browser's developer tools; link the page with --profiling-funcs to see the program's functions).
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { chromium } = require('playwright-core');
const { startServer } = require('../serve.js');

const args = process.argv.slice(2);
const at = args.indexOf('--cpuprofile');
const cpuprofile = at >= 0 ? args.splice(at, 2)[1] : null;
const BUILD = path.resolve(args[0] || path.join(__dirname, '../../../build/web'));
const RUNS = Number(args[1] || 3);

// In the page, before its own scripts: the moments the page itself does not record.
function watchStart() {
    const marks = {};
    window.astrowingStartMarks = marks;
    const mark = (name) => {
        if (!(name in marks)) marks[name] = Math.round(performance.now());
    };
    const compile = WebAssembly.compileStreaming;
    WebAssembly.compileStreaming = function (response) {
        mark('compile started');
        return compile.call(this, response).then((m) => (mark('compiled'), m));
    };
    const instantiate = WebAssembly.instantiate;
    WebAssembly.instantiate = function (...a) {
        return instantiate.apply(this, a).then((i) => (mark('instantiated'), i));
    };
    let module;
    Object.defineProperty(window, 'Module', {
        configurable: true,
        get: () => module,
        set: (m) => {
            module = m;
            const ready = m.onRuntimeInitialized;
            m.onRuntimeInitialized = function () {
                mark('runtime ready (main starts)');
                if (ready) ready.apply(this, arguments);
            };
        },
    });
}

async function run(browser, last) {
    const server = await startServer({ root: BUILD, host: '127.0.0.1', port: 0 });
    const context = await chromium.launchPersistentContext(fs.mkdtempSync(path.join(os.tmpdir(), 'astrowing-start-')), {
        executablePath: browser, headless: true,
        args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-component-update', '--disable-sync'],
        viewport: { width: 412, height: 915 }, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true,
    });
    try {
        const page = context.pages()[0] || (await context.newPage());
        await page.addInitScript(watchStart);
        const cdp = await context.newCDPSession(page);
        await cdp.send('Network.enable');
        await cdp.send('Network.emulateNetworkConditions', {
            offline: false, latency: 60, downloadThroughput: 9e6 / 8, uploadThroughput: 1.5e6 / 8 });
        await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
        await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
        if (last && cpuprofile) {
            await cdp.send('Profiler.enable');
            await cdp.send('Profiler.start');
        }
        await page.goto(`http://127.0.0.1:${server.address().port}/`);
        await page.waitForFunction(() => astrowingPage.timing.firstFrame || astrowingPage.failed, null, { timeout: 60000 });
        if (last && cpuprofile) fs.writeFileSync(cpuprofile, JSON.stringify((await cdp.send('Profiler.stop')).profile));
        // A page whose data comes in one part has no "everything" of its own.
        await page.waitForFunction(() => astrowingPage.timing.everything || (astrowingPage.timing.downloaded &&
            !('first' in astrowingSite.files['astrowing.data'])) || astrowingPage.failed, null, { timeout: 60000 });
        await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
        return await page.evaluate(() => ({
            marks: window.astrowingStartMarks,
            first: Math.round(astrowingPage.timing.firstFrame),
            downloaded: Math.round(astrowingPage.timing.downloaded),
            everything: Math.round(astrowingPage.timing.everything || astrowingPage.timing.downloaded),
            files: performance.getEntriesByType('resource').map((r) =>
                `${r.name.replace(/^.*\//, '').replace(/\?.*$/, '')} ${(r.encodedBodySize / 1e3).toFixed(0)} kB ` +
                `${Math.round(r.startTime)}-${Math.round(r.responseEnd)}`),
        }));
    } finally {
        await context.close();
        server.close();
    }
}

(async () => {
    const browser = process.env.ASTROWING_CHROMIUM || execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
    for (let i = 0; i < RUNS; ++i) {
        const r = await run(browser, i === RUNS - 1);
        console.log(`run ${i + 1}: first frame ${r.first} ms, first part in ${r.downloaded} ms, every file in ${r.everything} ms`);
        console.log(`  files: ${r.files.join(', ')}`);
        console.log(`  ${Object.entries(r.marks).map(([k, v]) => `${k} ${v}`).join(', ')}`);
    }
})().catch((e) => {
    console.error(`start-profile: ${e.stack || e}`);
    process.exit(1);
});
