#!/usr/bin/env node
// Makes the phone page's site in the web build folder, after the game is linked: the page with its
// file names versioned, the web app manifest, the service worker with the list of files it keeps
// for playing offline, the page's pictures, every text and binary file compressed ahead of time
// (brotli and gzip, so that serve.js sends them as they are), and site.json, the list of the
// site's files that serve.js serves (nothing else).
//
//   node pack.js --dir BUILD --shell PAGE.html --sw SW.js --art ART_DIR --name astrowing
//                --title TITLE [--theme #RRGGBB] [--data HOST@PATH,HOST@PATH...]
//                [--later HOST@PATH,...] [--painter FILE.wasm]
//
// --data packs those files into <name>.data, each to be placed at PATH in the program's file
// system: the page fetches it beside the program and places its files (site.json and the page
// list them) while the program starts. A PATH without a leading slash names a block instead,
// which the program takes straight into its memory (the sprite atlas). --later packs its files
// the same way after those of --data, in the same file: what the first frame does not need. The
// page hands over the first part as soon as its bytes are in (the site gives where it ends), and
// the rest when the whole file is in.
//
// --painter is the page's starfield painter (tools/web/starfield_painter.cpp), a file of the site
// that the page asks for first and runs while the program downloads (the page's site object
// names it as "painter").
//
// A file's version is the start of the SHA-256 of its bytes: the page asks for
// "astrowing.wasm?v=<version>", which never changes meaning, so the browser may keep it for good.
// The page itself, the manifest and the worker are asked for under fixed names and revalidated.
// Files whose bytes did not change are not compressed again.
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

function args(argv) {
    const out = { theme: '#04050d' };
    for (let i = 0; i < argv.length; i += 2) {
        const key = argv[i].replace(/^--/, '');
        if (i + 1 >= argv.length) throw new Error(`pack: ${argv[i]} needs a value`);
        out[key] = argv[i + 1];
    }
    for (const need of ['dir', 'shell', 'sw', 'art', 'name', 'title'])
        if (!out[need]) throw new Error(`pack: --${need} is missing`);
    return out;
}

const TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.wasm': 'application/wasm',
    '.data': 'application/octet-stream',
    '.webmanifest': 'application/manifest+json',
    '.png': 'image/png',
    '.jpg': 'image/jpeg',
};
// Already compressed formats are sent as they are.
const COMPRESS = new Set(['.html', '.js', '.wasm', '.data', '.webmanifest']);

const hashOf = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex').slice(0, 12);

// Writes `bytes` to `file` unless it already holds them (keeps the time stamps of unchanged files).
function writeIfChanged(file, bytes) {
    try {
        if (fs.readFileSync(file).equals(Buffer.from(bytes))) return false;
    } catch (e) {
        // missing: written below
    }
    fs.mkdirSync(path.dirname(file), { recursive: true });
    const temp = `${file}.tmp-${process.pid}`;
    fs.writeFileSync(temp, bytes);
    fs.renameSync(temp, file);
    return true;
}

function main() {
    const o = args(process.argv.slice(2));
    const dir = path.resolve(o.dir);
    const previous = (() => {
        try {
            return JSON.parse(fs.readFileSync(path.join(dir, 'site.json'), 'utf8'));
        } catch (e) {
            return { files: {} };
        }
    })();

    // The page's pictures, painted by the game's art (page_art).
    const art = fs.readdirSync(o.art).filter((f) => /\.(png|jpg)$/.test(f)).sort();
    for (const f of art) {
        const target = /^icon-/.test(f) ? `icons/${f}` : `art/${f}`;
        writeIfChanged(path.join(dir, target), fs.readFileSync(path.join(o.art, f)));
    }
    const pictures = art.map((f) => (/^icon-/.test(f) ? `icons/${f}` : `art/${f}`));

    // The data file: its files one after another, and where each lies in it: `parts` are placed
    // in the program's file system, `blocks` taken by the program by name. `first`: where the
    // files of --data end and those of --later begin.
    const data = `${o.name}.data`;
    const layout = { parts: [], blocks: [] };
    const bytes = [];
    let at = 0;
    function packData(option, list) {
        for (const item of list.split(',')) {
            const split = item.lastIndexOf('@');
            if (split <= 0) throw new Error(`pack: --${option} ${item} is not HOST@PATH`);
            const host = item.slice(0, split);
            if (fs.statSync(host).isDirectory()) throw new Error(`pack: --${option} ${host} is a folder; the data file takes single files`);
            const file = fs.readFileSync(host);
            const where = item.slice(split + 1);
            (where.startsWith('/') ? layout.parts : layout.blocks).push([where, at, at + file.length]);
            bytes.push(file);
            at += file.length;
        }
    }
    if (o.data) packData('data', o.data);
    if (o.later) {
        layout.first = at;
        packData('later', o.later);
    }
    if (o.data || o.later) writeIfChanged(path.join(dir, data), Buffer.concat(bytes));

    // The starfield painter, beside the program.
    const painter = o.painter ? path.basename(o.painter) : null;
    if (painter) writeIfChanged(path.join(dir, painter), fs.readFileSync(o.painter));

    // Versioned files: the program and its data, the painter, the pictures.
    const versioned = [`${o.name}.js`, `${o.name}.wasm`, `${o.name}.data`, ...(painter ? [painter] : []), ...pictures];
    const files = {};
    for (const name of versioned) {
        const bytes = fs.readFileSync(path.join(dir, name));
        files[name] = { hash: hashOf(bytes), size: bytes.length, versioned: true };
    }
    const url = (name) => `${name}?v=${files[name].hash}`;

    const icon = (name, size, purpose) => ({ src: url(`icons/${name}`), sizes: `${size}x${size}`, type: 'image/png', purpose });
    const manifest = JSON.stringify({
        name: o.title,
        short_name: o.title,
        description: 'A vertical space shooter played with one finger.',
        id: './',
        start_url: './',
        scope: './',
        display: 'fullscreen',
        orientation: 'portrait',
        background_color: o.theme,
        theme_color: o.theme,
        icons: [
            icon('icon-192.png', 192, 'any'),
            icon('icon-512.png', 512, 'any'),
            icon('icon-maskable-192.png', 192, 'maskable'),
            icon('icon-maskable-512.png', 512, 'maskable'),
        ],
    }, null, 2) + '\n';

    // The version of the whole site: every versioned file, the page and the worker's code.
    const shell = fs.readFileSync(o.shell, 'utf8');
    const swSource = fs.readFileSync(o.sw, 'utf8');
    const version = hashOf(Object.values(files).map((f) => f.hash).join() + shell + swSource + manifest);

    // Compressed copies, made again only for changed bytes. A program file also gets its curve:
    // the share of its compressed bytes that has come over the wire once each sixteenth of its
    // bytes is in (its brotli is far denser in some parts than in others), so that the page's
    // bar moves with the wire.
    let compressed = 0;
    const CURVE_STEPS = 16;
    function compress(name) {
        const f = files[name];
        if (f.type) return;
        f.type = TYPES[path.extname(name)] || 'application/octet-stream';
        if (!COMPRESS.has(path.extname(name))) return;
        const file = path.join(dir, name);
        const old = previous.files[name];
        const have = (ext) => fs.existsSync(`${file}${ext}`);
        if (old && old.hash === f.hash && old.br && old.gzip && old.curve && have('.br') && have('.gz')) {
            f.br = old.br;
            f.gzip = old.gzip;
            f.curve = old.curve;
            return;
        }
        const bytes = fs.readFileSync(file);
        const mode = f.type.startsWith('text') ? zlib.constants.BROTLI_MODE_TEXT : zlib.constants.BROTLI_MODE_GENERIC;
        const brotli = (b, quality) => zlib.brotliCompressSync(b, {
            params: {
                [zlib.constants.BROTLI_PARAM_QUALITY]: quality,
                [zlib.constants.BROTLI_PARAM_SIZE_HINT]: b.length,
                [zlib.constants.BROTLI_PARAM_MODE]: mode,
            },
        });
        const br = brotli(bytes, 11);
        const gz = zlib.gzipSync(bytes, { level: 9 });
        fs.writeFileSync(`${file}.br`, br);
        fs.writeFileSync(`${file}.gz`, gz);
        f.br = br.length;
        f.gzip = gz.length;
        // Each sixteenth compressed on its own (quickly): their shares of the whole.
        const pieces = [];
        for (let i = 0; i < CURVE_STEPS; ++i) {
            const piece = bytes.subarray(Math.floor(bytes.length * i / CURVE_STEPS), Math.floor(bytes.length * (i + 1) / CURVE_STEPS));
            pieces.push(piece.length ? brotli(piece, 5).length : 0);
        }
        const sum = pieces.reduce((a, b) => a + b, 0) || 1;
        let at = 0;
        f.curve = [0, ...pieces.map((n) => Number(((at += n) / sum).toFixed(3)))];
        ++compressed;
    }

    // The page: {{<file>}} is the versioned address of <file>; {{ASTROWING_SITE}} what the loader needs.
    const site = {
        version,
        files: Object.fromEntries([`${o.name}.js`, `${o.name}.wasm`, `${o.name}.data`].map((n) => {
            compress(n);
            return [n, { url: url(n), size: files[n].size, wire: files[n].br, curve: files[n].curve, ...(n === data ? layout : {}) }];
        })),
    };
    if (painter) {
        compress(painter);
        site.painter = { url: url(painter), size: files[painter].size, wire: files[painter].br };
    }
    let page = shell.replace(/\{\{ASTROWING_SITE\}\}/g, JSON.stringify(site));
    page = page.replace(/\{\{([A-Za-z0-9_./-]+)\}\}/g, (whole, name) => {
        if (!files[name]) throw new Error(`pack: the page names ${name}, which is not a versioned file`);
        return url(name);
    });

    // The worker keeps the page and every file it needs to start, under this version.
    const precache = ['./', url(`${o.name}.js`), url(`${o.name}.wasm`), url(`${o.name}.data`), 'manifest.webmanifest',
        ...(painter ? [url(painter)] : []), ...pictures.filter((p) => p.startsWith('art/')).map(url)];
    const sw = swSource.replace(/\{\{VERSION\}\}/g, version).replace(/\{\{PRECACHE\}\}/g, JSON.stringify(precache));

    writeIfChanged(path.join(dir, 'index.html'), page);
    writeIfChanged(path.join(dir, 'manifest.webmanifest'), manifest);
    writeIfChanged(path.join(dir, 'sw.js'), sw);
    for (const name of ['index.html', 'manifest.webmanifest', 'sw.js']) {
        const bytes = fs.readFileSync(path.join(dir, name));
        files[name] = { hash: hashOf(bytes), size: bytes.length, versioned: false };
    }

    for (const name of Object.keys(files)) compress(name);
    writeIfChanged(path.join(dir, 'site.json'), JSON.stringify({ version, files }, null, 1) + '\n');

    // What a first visit downloads: everything but the icons (asked for when the page is installed).
    const total = Object.entries(files).filter(([n]) => !n.startsWith('icons/')).reduce((s, [, f]) => s + (f.br || f.size), 0);
    console.log(`pack: site ${version}: ${Object.keys(files).length} files, ${compressed} compressed again, ` +
        `${(total / 1024).toFixed(0)} KiB to start (brotli)`);
}

try {
    main();
} catch (e) {
    console.error(e.message || e);
    process.exit(1);
}
