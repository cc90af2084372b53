#!/usr/bin/env node
// A small static file server for the phone build (build/web), used by `./web.sh --serve` and by
// the browser tests. It serves .wasm as application/wasm (so the browser compiles it while it
// downloads) and asks the browser not to cache, so a rebuilt game is picked up on reload.
//
//   node tools/web/serve.js ROOT [--host 127.0.0.1] [--port 8080]    (port 0: any free port)
'use strict';
const http = require('http');
const fs = require('fs');
const os = require('os');
const path = require('path');

const TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.wasm': 'application/wasm',
    '.data': 'application/octet-stream',
    '.png': 'image/png',
    '.json': 'application/json',
    '.ico': 'image/x-icon',
};

// Starts serving `root`; resolves to the listening server once it is bound.
function startServer({ root, host = '127.0.0.1', port = 0, log = false }) {
    const base = path.resolve(root);
    const server = http.createServer((req, res) => {
        let name;
        try {
            name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
        } catch (e) {
            res.writeHead(400).end('bad request');
            return;
        }
        if (name.endsWith('/')) name += 'index.html';
        const file = path.join(base, path.normalize(name));
        if (file !== base && !file.startsWith(base + path.sep)) {
            res.writeHead(403).end('forbidden');
            return;
        }
        fs.stat(file, (err, st) => {
            if (err || !st.isFile()) {
                if (log) console.log(`404 ${req.url}`);
                res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
                return;
            }
            if (log) console.log(`${req.method} ${req.url}`);
            res.writeHead(200, {
                'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
                'Content-Length': st.size,
                'Cache-Control': 'no-cache',
            });
            if (req.method === 'HEAD') res.end();
            else fs.createReadStream(file).pipe(res);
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
