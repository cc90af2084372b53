#!/usr/bin/env node
// Every screen of the phone build as a phone shows it: Debian's Chromium, headless, 412 x 915 at
// a pixel ratio of 2.625, one page a screen (`?scene=N&seed=7`), each written as a PNG once the
// game has run a second and a half.
//
//   node tools/web/browser-test/screens.js [BUILD_DIR] [OUT_DIR]
//        (defaults: <repo>/build/web and <repo>/build/phone-screens)
//
// The loading screen is caught too (phone-loading.png, before the game's first frame).
// Environment: ASTROWING_CHROMIUM (the browser; default: chromium on PATH).
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { chromium } = require('playwright-core');
const { startServer } = require('../serve.js');

const BUILD = path.resolve(process.argv[2] || path.join(__dirname, '../../../build/web'));
const OUT = path.resolve(process.argv[3] || path.join(__dirname, '../../../build/phone-screens'));
const SCREENS = [
    [0, 'menu'],
    [1, 'game'],
    [2, 'game-over'],
    [3, 'shop'],
    [4, 'achievements'],
];

function findChromium() {
    if (process.env.ASTROWING_CHROMIUM) return process.env.ASTROWING_CHROMIUM;
    return execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], { encoding: 'utf8' }).trim();
}

async function main() {
    fs.mkdirSync(OUT, { recursive: true });
    const server = await startServer({ root: BUILD, host: '127.0.0.1', port: 0 });
    const base = `http://127.0.0.1:${server.address().port}`;
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'astrowing-screens-'));
    const context = await chromium.launchPersistentContext(profile, {
        executablePath: findChromium(),
        headless: true,
        args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-component-update',
            '--disable-sync', '--disable-background-networking'],
        viewport: { width: 412, height: 915 },
        deviceScaleFactor: 2.625,
        isMobile: true,
        hasTouch: true,
    });
    let status = 0;
    try {
        const page = context.pages()[0] || (await context.newPage());
        for (const [scene, name] of SCREENS) {
            await page.goto(`${base}/?scene=${scene}&seed=7`);
            if (scene === 0) {
                // The loading screen, as soon as it shows.
                await page.waitForSelector('#loading', { timeout: 10000 }).catch(() => {});
                await page.screenshot({ path: path.join(OUT, 'phone-loading.png') });
            }
            await page.waitForFunction(() => {
                const r = typeof astrowingPage === 'object' && astrowingPage.report();
                return (typeof astrowingPage === 'object' && astrowingPage.failed) || (r && r.frames >= 90);
            }, null, { timeout: 60000 });
            const failed = await page.evaluate(() => astrowingPage.failed && astrowingPage.errors.join('; '));
            if (failed) {
                console.log(`FAIL  ${name}: ${failed}`);
                status = 1;
                continue;
            }
            const file = path.join(OUT, `phone-${name}.png`);
            await page.screenshot({ path: file });
            console.log(`wrote ${file}`);
        }
    } finally {
        await context.close().catch(() => {});
        server.close();
        fs.rmSync(profile, { recursive: true, force: true });
    }
    process.exit(status);
}

main().catch((e) => {
    console.error(e);
    process.exit(1);
});
