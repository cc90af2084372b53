#!/usr/bin/env node
// A small static server for the phone page, used by `./web.sh --serve` and by the browser tests.
//
// It serves the page's own files and nothing else: those that tools/web/pack.js lists in
// ROOT/site.json (the page, the program, its data, the manifest, the worker, the icons and the
// loading screen's pictures). Any other path is 404, so the build folder's CMake cache, sources
// lists and libraries never leave the machine.
//
// Each file goes out compressed ahead of time when the browser takes it (brotli, else gzip), with
// its type. A versioned address (name?v=<its version>) may be kept by the browser for good; the
// page, the manifest and the worker are revalidated on every load (ETag, 304).
//
//   node tools/web/serve.js ROOT [--host 127.0.0.1] [--port 8080]    (port 0: any free port)
'use strict';
const http = require('http');
const fs = require('fs');
const os = require('os');
const path = require('path');

const IMMUTABLE = 'public, max-age=31536000, immutable';
const REVALIDATE = 'no-cache';

// The site's file list, read again whenever a build rewrites it.
function siteReader(base) {
    const file = path.join(base, 'site.json');
    let cached = null, stamp = -1;
    return () => {
        let st;
        try {
            st = fs.statSync(file);
        } catch (e) {
            return null;
        }
        if (st.mtimeMs !== stamp) {
            try {
                cached = JSON.parse(fs.readFileSync(file, 'utf8'));
                stamp = st.mtimeMs;
            } catch (e) {
                return cached;
            }
        }
        return cached;
    };
}

// The encoding to send: the first of brotli and gzip that the browser accepts and that exists.
function chooseEncoding(accept, entry) {
    const taken = new Set();
    for (const part of (accept || '').split(',')) {
        const [name, ...params] = part.trim().toLowerCase().split(';');
        const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
        if (name && !(q && Number(q.slice(2)) === 0)) taken.add(name);
    }
    const takes = (name) => taken.has(name);
    if (entry.br && takes('br')) return { name: 'br', ext: '.br', size: entry.br };
    if (entry.gzip && takes('gzip')) return { name: 'gzip', ext: '.gz', size: entry.gzip };
    return null;
}

// Starts serving `root`; resolves to the listening server once it is bound. With `compress` false
// every file goes out as it is (the tests measure the page both ways).
function startServer({ root, host = '127.0.0.1', port = 0, log = false, compress = true }) {
    const base = path.resolve(root);
    const site = siteReader(base);
    const server = http.createServer((req, res) => {
        const notFound = () => {
            if (log) console.log(`${new Date().toISOString()} 404 ${req.url}`);
            res.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8', 'Cache-Control': REVALIDATE })
                .end('not found');
        };
        if (req.method !== 'GET' && req.method !== 'HEAD') {
            res.writeHead(405, { Allow: 'GET, HEAD' }).end();
            return;
        }
        let url;
        try {
            url = new URL(req.url, 'http://x');
        } catch (e) {
            res.writeHead(400).end('bad request');
            return;
        }
        const list = site();
        if (!list) {
            res.writeHead(503, { 'Content-Type': 'text/plain; charset=utf-8' }).end('the page is not built: run ./web.sh');
            return;
        }
        // Names are compared as the browser sends them: no decoding, so no "..", no "%2e%2e".
        let name = url.pathname === '/' ? 'index.html' : url.pathname.slice(1);
        const entry = Object.prototype.hasOwnProperty.call(list.files, name) ? list.files[name] : null;
        if (!entry) return notFound();

        const asked = url.searchParams.get('v');
        const cache = entry.versioned && asked === entry.hash ? IMMUTABLE : REVALIDATE;
        const encoding = compress ? chooseEncoding(req.headers['accept-encoding'], entry) : null;
        const etag = `"${entry.hash}${encoding ? '-' + encoding.name : ''}"`;
        const headers = {
            'Content-Type': entry.type || 'application/octet-stream',
            'Cache-Control': cache,
            ETag: etag,
            Vary: 'Accept-Encoding',
            'X-Content-Type-Options': 'nosniff',
        };
        if (name === 'sw.js') headers['Service-Worker-Allowed'] = '/';
        if (req.headers['if-none-match'] === etag) {
            if (log) console.log(`${new Date().toISOString()} 304 ${req.url}`);
            res.writeHead(304, headers).end();
            return;
        }
        const file = path.join(base, name) + (encoding ? encoding.ext : '');
        fs.stat(file, (err, st) => {
            if (err || !st.isFile()) return notFound();
            if (log) console.log(`${new Date().toISOString()} ${req.method} ${req.url}${encoding ? ' (' + encoding.name + ')' : ''}`);
            if (encoding) headers['Content-Encoding'] = encoding.name;
            headers['Content-Length'] = st.size;
            res.writeHead(200, headers);
            if (req.method === 'HEAD') res.end();
            else {
                // A file that goes between the stat and the read (a rebuild) ends this response,
                // not the server.
                fs.createReadStream(file)
                    .on('error', () => res.destroy())
                    .pipe(res);
            }
        });
    });
    return new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(port, host, () => resolve(server));
    });
}

module.exports = { startServer };

if (require.main === module) {
    const args = process.argv.slice(2);
    let root = null, host = '127.0.0.1', port = 8080;
    for (let i = 0; i < args.length; ++i) {
        if (args[i] === '--host') host = args[++i];
        else if (args[i] === '--port') port = Number(args[++i]);
        else root = args[i];
    }
    if (!root || !Number.isInteger(port)) {
        console.error('usage: serve.js ROOT [--host H] [--port N]');
        process.exit(2);
    }
    if (!fs.existsSync(path.join(root, 'site.json'))) {
        console.error(`serve: ${path.resolve(root)}/site.json is missing: build the page with ./web.sh first`);
        process.exit(1);
    }
    startServer({ root, host, port, log: true }).then(
        (server) => {
            const bound = server.address().port;
            console.log(`serving ${path.resolve(root)} at http://${host === '0.0.0.0' ? '127.0.0.1' : host}:${bound}/`);
            if (host === '0.0.0.0') {
                // The addresses a phone on the same network can open.
                const lan = Object.values(os.networkInterfaces()).flat()
                    .filter((i) => i && i.family === 'IPv4' && !i.internal).map((i) => i.address);
                if (lan.length === 0) console.log('no network address found: is this machine on a network?');
                for (const a of lan) console.log(`on a phone on the same network, open http://${a}:${bound}/`);
            }
            console.log('stop with Ctrl+C');
        },
        (err) => {
            console.error(`serve: cannot listen on ${host}:${port}: ${err.message}`);
            process.exit(1);
        });
}
