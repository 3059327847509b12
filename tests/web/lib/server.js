// A static file server for the built page on 127.0.0.1, started inside the test: the site
// folder's files by name, with the types a browser insists on (application/wasm for streaming
// compilation), nothing cached. It serves files only: no listing, nothing outside the folder;
// a folder's address gives its index.html.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.jpg': 'image/jpeg',
  '.jpeg': 'image/jpeg',
  '.png': 'image/png',
  '.wav': 'audio/wav',
  '.ico': 'image/x-icon',
};

// Starts serving ROOT on a free port; resolves to { origin, close() }.
export function serveFolder(root) {
  const base = path.resolve(root);
  const server = http.createServer((request, response) => {
    const send = (status, headers, body) => {
      response.writeHead(status, { 'Cache-Control': 'no-store', ...headers });
      response.end(request.method === 'HEAD' ? undefined : body);
    };
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      send(405, { Allow: 'GET, HEAD' }, '');
      return;
    }
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, 'http://host').pathname);
    } catch {
      send(400, {}, '');
      return;
    }
    // The folder's own address is its index.html, as on any web server.
    const file = path.join(base, path.normalize(name.endsWith('/') ? `${name}index.html` : name));
    if (file !== base && !file.startsWith(base + path.sep)) {
      send(403, {}, '');
      return;
    }
    fs.readFile(file, (error, body) => {
      if (error) {
        send(404, { 'Content-Type': 'text/plain' }, 'not found');
        return;
      }
      const type = types[path.extname(file).toLowerCase()] ?? 'application/octet-stream';
      send(200, { 'Content-Type': type, 'Content-Length': body.length }, body);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      resolve({
        origin: `http://127.0.0.1:${port}`,
        close: () => new Promise((done) => server.close(done)),
      });
    });
  });
}
