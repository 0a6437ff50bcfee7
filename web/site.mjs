// Writes the site a server should serve, and nothing else, from a browser build:
//   node web/site.mjs BUILD-WEB-FOLDER [SITE-FOLDER]   (the site goes to BUILD-WEB-FOLDER/site)
// index.html and manifest.webmanifest side by side, the game's index.js, .wasm and .data,
// the service worker sw.js, favicon.ico and icons/, as plain files with relative addresses, so
// that any static server serves them from any folder of a host. The build's version, a digest
// of all its files, names the offline copy's cache and stands in the page.
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, readFileSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { colours, drawIcon, hex, ico, png } from './icons.mjs';

const here = dirname(fileURLToPath(import.meta.url));

export const iconSizes = [48, 72, 96, 128, 144, 192, 256, 384, 512];
export const maskableSizes = [192, 512];

const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

/// The site's files, name -> contents, for the build in `build`.
export function siteFiles(build) {
  const files = new Map();
  for (const name of ['index.js', 'index.wasm', 'index.data']) {
    files.set(name, readFileSync(join(build, name)));
  }
  for (const size of iconSizes) files.set(`icons/icon-${size}.png`, png(size, drawIcon(size)));
  for (const size of maskableSizes)
    files.set(`icons/maskable-${size}.png`, png(size, drawIcon(size, { maskable: true })));
  files.set('icons/apple-touch-icon.png', png(180, drawIcon(180, { maskable: true })));
  files.set('favicon.ico', ico([16, 32, 48].map((size) => ({ size, data: png(size, drawIcon(size)) }))));
  const manifest = {
    name: 'Pillion',
    short_name: 'Pillion',
    description: 'Ride, carry, race: a 3D motorbike game played by touch.',
    id: './',
    start_url: './',
    scope: './',
    display: 'fullscreen',
    orientation: 'landscape',
    theme_color: hex(colours.backdrop),
    background_color: hex(colours.backdrop),
    categories: ['games'],
    icons: [
      ...iconSizes.map((size) => ({ src: `icons/icon-${size}.png`, sizes: `${size}x${size}`,
                                    type: 'image/png', purpose: 'any' })),
      ...maskableSizes.map((size) => ({ src: `icons/maskable-${size}.png`, sizes: `${size}x${size}`,
                                        type: 'image/png', purpose: 'maskable' })),
    ],
  };
  files.set('manifest.webmanifest', Buffer.from(`${JSON.stringify(manifest, null, 2)}\n`));

  // The version covers every file, the page as linked included.
  const page = readFileSync(join(build, 'index.html'), 'utf8');
  const marker = '<meta name="pillion-build" content="unversioned">';
  if (!page.includes(marker)) throw new Error(`${join(build, 'index.html')} has no ${marker}`);
  const all = createHash('sha256').update(page);
  for (const [name, body] of [...files].sort()) all.update(`${name}\n${sha256(body)}\n`);
  const version = all.digest('hex').slice(0, 16);
  files.set('index.html', Buffer.from(page.replace(marker, `<meta name="pillion-build" content="${version}">`)));

  const digests = Object.fromEntries([...files].sort().map(([name, body]) => [name, sha256(body)]));
  let worker = readFileSync(join(here, 'sw.js'), 'utf8');
  for (const [line, value] of [["const BUILD = 'unversioned';", `const BUILD = '${version}';`],
                               ['const FILES = {};', `const FILES = ${JSON.stringify(digests, null, 2)};`]]) {
    if (!worker.includes(line)) throw new Error(`web/sw.js has no line ${line}`);
    worker = worker.replace(line, value);
  }
  files.set('sw.js', Buffer.from(worker));
  return { files, version };
}

/// Writes the site into `site` whole: a new folder beside it, then renamed into place.
export function writeSite(build, site = join(build, 'site')) {
  const { files, version } = siteFiles(build);
  const next = `${site}.new`;
  rmSync(next, { recursive: true, force: true });
  for (const [name, body] of files) {
    mkdirSync(dirname(join(next, name)), { recursive: true });
    writeFileSync(join(next, name), body);
  }
  rmSync(site, { recursive: true, force: true });
  renameSync(next, site);
  return { version, names: [...files.keys()].sort() };
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const build = resolve(process.argv[2] || 'build-web');
  if (!existsSync(join(build, 'index.html'))) {
    console.error(`site: no browser build in ${build}`);
    process.exit(1);
  }
  const { version, names } = writeSite(build, process.argv[3] ? resolve(process.argv[3]) : undefined);
  console.log(`site: build ${version}, ${names.length} files`);
}
