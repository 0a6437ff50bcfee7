// Serves the browser build's site on the loopback interface only:
//   node web/serve.mjs [--dir build-web/site] [--port 8080] [--base /path/]
// as a plain static host would: files by name, gzipped when the browser takes it, and from a
// folder of the host (`--base`) when asked, to show that the site works from any sub-path.
import { createHash } from 'node:crypto';
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { gzipSync } from 'node:zlib';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
  '.webmanifest': 'application/manifest+json',
};

/// Starts the server; resolves to { server, url } once it listens. `base`: the folder of the
/// host the site is served under ("/" or "/games/pillion/").
export function serve({ dir, port = 8080, quiet = false, base = '/' }) {
  const root = resolve(dir);
  const prefix = base.endsWith('/') ? base : `${base}/`;
  const cache = new Map();  // path -> { mtimeMs, body, gzipped, etag }
  const server = createServer(async (req, res) => {
    try {
      const url = new URL(req.url, 'http://127.0.0.1');
      if (!url.pathname.startsWith(prefix)) throw new Error('outside the site');
      let path = decodeURIComponent(url.pathname.slice(prefix.length - 1));
      if (path.endsWith('/')) path += 'index.html';
      const file = normalize(join(root, path));
      if (file !== root && !file.startsWith(root + sep)) {
        res.writeHead(403).end();
        return;
      }
      const info = await stat(file);
      if (!info.isFile()) throw new Error('not a file');
      let entry = cache.get(file);
      if (!entry || entry.mtimeMs !== info.mtimeMs) {
        const body = await readFile(file);
        entry = { mtimeMs: info.mtimeMs, body, gzipped: gzipSync(body, { level: 6 }),
                  etag: `"${createHash('sha1').update(body).digest('hex')}"` };
        cache.set(file, entry);
      }
      const gzip = /\bgzip\b/.test(req.headers['accept-encoding'] || '');
      const headers = {
        'Content-Type': types[extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
        ETag: entry.etag,
        Vary: 'Accept-Encoding',
      };
      // A browser asking whether its copy is still current.
      if (req.headers['if-none-match'] === entry.etag) {
        res.writeHead(304, headers).end();
        return;
      }
      if (gzip) headers['Content-Encoding'] = 'gzip';
      const body = gzip ? entry.gzipped : entry.body;
      headers['Content-Length'] = body.length;
      res.writeHead(200, headers);
      res.end(req.method === 'HEAD' ? undefined : body);
    } catch {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
    }
  });
  return new Promise((ok, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () => {
      const url = `http://127.0.0.1:${server.address().port}${prefix}`;
      if (!quiet) console.log(`Pillion: serving ${root} on ${url}`);
      ok({ server, url });
    });
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const args = process.argv.slice(2);
  const opt = (name, fallback) => {
    const i = args.indexOf(name);
    return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
  };
  const port = Number(opt('--port', '8080'));
  if (!Number.isInteger(port) || port < 0 || port > 65535) {
    console.error('serve: --port wants a port number');
    process.exit(2);
  }
  serve({ dir: opt('--dir', 'build-web/site'), port, base: opt('--base', '/') }).then(({ url }) => {
    console.log(`Open ${url} in a browser (Ctrl+C stops).`);
  }, (err) => {
    console.error(`serve: cannot listen on 127.0.0.1:${port}: ${err.message}`);
    process.exit(1);
  });
}
