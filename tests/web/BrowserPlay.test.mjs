// The browser build played in Chromium on a phone-sized touch screen, served from a folder
// of the host as a published site would be: the site holds only what it should, installs
// (manifest, icons, service worker) and starts offline, a new build replaces the offline copy
// cleanly; through the menus into a career level, riding by touch, a reward unlock kept over
// a reload, the page's visibility as the app's background and foreground (its sound asleep
// meanwhile), one tab at a time, a corrupt stored file, a readable message for each way the
// game can fail, tilt steering, and a whole career level played from the splash screen to its
// complete panel by a rider that sees only the screen and moves only fingers. The rides run
// on the game's frames, never on the wall clock: they hold however slowly the machine draws.
//   node tests/web/BrowserPlay.test.mjs BUILD-WEB-FOLDER
import assert from 'node:assert/strict';
import { appendFileSync, copyFileSync, existsSync, mkdirSync, mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, relative } from 'node:path';
import { test, after, before } from 'node:test';

const dir = process.argv[2] || 'build-web';
const site = join(dir, 'site');
if (!existsSync(join(site, 'index.html'))) {
  console.log(`no browser build in ${dir} (scripts/web --build-only makes it): not run`);
  process.exit(77);
}
// Loaded only once there is a build to play: scripts/web installs what they need with it.
const { Game, launchProfile, openGame, phone, start } = await import('../../web/browser.mjs');
const { Fingers, TouchRider } = await import('../../web/rider.mjs');
const { serve } = await import('../../web/serve.mjs');
const { writeSite, iconSizes, maskableSizes } = await import('../../web/site.mjs');
// Where a host would put it: not at the top of the server.
const base = '/games/pillion/';
let run;
let context;
let game;
const failed = [];  // what the main context asked of the server and did not get

before(async () => {
  run = await start(site, { base });
  context = await run.browser.newContext(phone);
  context.on('response', (r) => {
    if (r.status() >= 400) failed.push(`${r.status()} ${r.url()}`);
  });
});
after(async () => {
  await run?.stop();
});

/// The page hidden or shown, as a phone does when the player leaves the app and comes back.
async function setHidden(g, hidden) {
  await g.page.evaluate((h) => {
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

/// Hides the page and shows it again.
async function leaveAndReturn(g) {
  for (const hidden of [true, false]) {
    await setHidden(g, hidden);
    await g.page.waitForTimeout(300);
  }
}

test('the page starts on the splash screen, sized to the screen, asking for nothing it lacks', async () => {
  game = await openGame(context, run.url);
  const s = await game.scene('Splash', 20);
  assert.equal(s.width, 844);
  assert.equal(s.height, 390);
  assert.ok(game.saw(/Pillion: started/));
  assert.ok(!game.saw(/pageerror/), game.lines.join('\n'));
  assert.match(s.build, /^[0-9a-f]{16}$/);
  assert.deepEqual(failed, []);  // the favicon and the icons among them
});

/// Every file under `folder`, by its path there.
function filesUnder(folder) {
  return readdirSync(folder, { recursive: true, withFileTypes: true })
    .filter((e) => e.isFile())
    .map((e) => relative(folder, join(e.parentPath ?? e.path, e.name)))
    .sort();
}

/// A PNG's width and height, or null when it is not one.
function pngSize(bytes) {
  const b = Buffer.from(bytes);
  if (b.length < 24 || b.readUInt32BE(0) !== 0x89504e47 || b.toString('ascii', 12, 16) !== 'IHDR') return null;
  return [b.readUInt32BE(16), b.readUInt32BE(20)];
}

test('the site holds what a server should serve and nothing else; its manifest makes an app', async () => {
  const icons = [...iconSizes.map((n) => `icons/icon-${n}.png`),
                 ...maskableSizes.map((n) => `icons/maskable-${n}.png`), 'icons/apple-touch-icon.png'];
  assert.deepEqual(filesUnder(site), ['favicon.ico', ...icons, 'index.data', 'index.html', 'index.js',
                                      'index.wasm', 'manifest.webmanifest', 'sw.js'].sort());
  // The build folder keeps the game's files at its top, as before.
  for (const f of ['index.html', 'index.js', 'index.wasm', 'index.data']) assert.ok(existsSync(join(dir, f)), f);

  const manifest = await game.page.evaluate(async () => {
    const link = document.querySelector('link[rel="manifest"]');
    const response = await fetch(link.href);
    return { url: response.url, type: response.headers.get('content-type'), body: await response.json() };
  });
  const m = manifest.body;
  assert.equal(m.name, 'Pillion');
  assert.equal(m.short_name, 'Pillion');
  assert.equal(m.display, 'fullscreen');
  assert.equal(m.orientation, 'landscape');
  assert.match(m.theme_color, /^#[0-9a-f]{6}$/);
  assert.match(m.background_color, /^#[0-9a-f]{6}$/);
  // Start and scope are the folder the site is served from.
  assert.equal(new URL(m.start_url, manifest.url).href, run.url);
  assert.equal(new URL(m.scope, manifest.url).href, run.url);
  const sizes = m.icons.map((i) => i.sizes);
  for (const needed of ['192x192', '512x512']) assert.ok(sizes.includes(needed), needed);
  assert.ok(m.icons.some((i) => i.purpose === 'maskable' && i.sizes === '512x512'));
  // Each icon is a PNG of the size it claims.
  for (const icon of m.icons) {
    const bytes = await game.page.evaluate(async (href) => Array.from(new Uint8Array(
      await (await fetch(href)).arrayBuffer()).slice(0, 24)), new URL(icon.src, manifest.url).href);
    assert.deepEqual(pngSize(bytes), icon.sizes.split('x').map(Number), icon.src);
  }
  const favicon = await game.page.evaluate(async () => {
    const r = await fetch(document.querySelector('link[rel="icon"]').href);
    return [r.status, Array.from(new Uint8Array(await r.arrayBuffer()).slice(0, 4))];
  });
  assert.deepEqual(favicon, [200, [0, 0, 1, 0]]);

  // Chromium's own verdict, in a profile of its own (it never installs from a private one).
  const profile = mkdtempSync(join(tmpdir(), 'pillion-profile-'));
  try {
    const installable = await launchProfile(profile, phone);
    const page = await installable.newPage();
    await page.goto(run.url);
    await page.waitForFunction(() => window.pillion && window.pillion.state(), null, { timeout: 30000 });
    await page.evaluate(() => navigator.serviceWorker.ready);
    const cdp = await installable.newCDPSession(page);
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    await installable.close();
  } finally {
    rmSync(profile, { recursive: true, force: true });
  }
});

test('the canvas draws at the device pixel ratio; a phone held upright is asked to turn', async () => {
  const sharp = await run.browser.newContext({ ...phone, deviceScaleFactor: 2 });
  const g = await openGame(sharp, run.url);
  const s = await g.scene('Splash', 20);
  assert.equal(s.width, 844 * 2);
  assert.equal(s.height, 390 * 2);
  assert.equal(await g.page.isVisible('#turn'), false);
  await sharp.close();
  const upright = await run.browser.newContext({ ...phone, viewport: { width: 390, height: 844 },
                                                 screen: { width: 390, height: 844 } });
  const u = await openGame(upright, run.url);
  await u.page.waitForSelector('#turn', { state: 'visible', timeout: 10000 });
  assert.match(await u.page.textContent('#turn'), /Turn your phone/);
  await upright.close();
});

test('a second tab on the same storage is refused with a message', async () => {
  const second = await openGame(context, run.url);
  await second.page.waitForSelector('#message.shown', { timeout: 10000 });
  const text = await second.page.textContent('#message');
  assert.match(text, /already open in another tab/);
  assert.equal(await second.state(), null);
  assert.ok(!second.saw(/Pillion: started/));
  await second.page.close();
});

test('a tap asks for landscape full screen; a mouse click leaves the page be', async () => {
  const tapped = await run.browser.newContext(phone);
  // What the page asks of the browser, noted on the way through.
  await tapped.addInitScript(() => {
    window.pillionAsked = [];
    const fullscreen = Element.prototype.requestFullscreen;
    Element.prototype.requestFullscreen = function (options) {
      window.pillionAsked.push(`fullscreen ${options && options.navigationUI}`);
      return fullscreen.call(this, options);
    };
    const lock = ScreenOrientation.prototype.lock;
    ScreenOrientation.prototype.lock = function (orientation) {
      window.pillionAsked.push(`lock ${orientation}`);
      return lock.call(this, orientation);
    };
  });
  const g = await openGame(tapped, run.url);
  await g.scene('Splash', 20);
  const asked = () => g.page.evaluate(() => ({ asked: window.pillionAsked,
                                               full: Boolean(document.fullscreenElement) }));
  await g.page.mouse.click(422, 195);
  await g.page.waitForTimeout(300);
  assert.deepEqual(await asked(), { asked: [], full: false });
  await g.page.touchscreen.tap(422, 195);
  await g.page.waitForFunction(() => document.fullscreenElement && window.pillionAsked.length >= 2,
                               null, { timeout: 10000 });
  assert.deepEqual(await asked(), { asked: ['fullscreen hide', 'lock landscape'], full: true });
  assert.match(await g.page.evaluate(() => screen.orientation.type), /^landscape/);
  await tapped.close();
});

test('menus by touch: a reward unlock, then career level 0, the phone call and a ride', async () => {
  await menusToCareerLevels(game);
  assert.equal(await game.read('UnlockedLevel', 1), 1);

  // The reward button sits on the first locked level.
  await game.tap('rewardunlock', 1);
  await game.until('the rewarded test ad', (s) => s.ad === 'rewarded', 10);
  await game.closeAd();
  assert.equal(await game.read('UnlockedLevel', 1), 2);
  await game.until('the unlock stored', (s) => !s.saving && s.saves > 0, 10);

  await game.tap('PlayLevel', 0);
  await game.closeAd();
  await game.scene('Difficulty');
  await game.tap('difficultybtn');
  await game.closeAd();
  await game.scene('GamePlay');
  await game.closeAd();

  await game.tap('mobilebutton');
  // The call's cut-scene plays for 8 seconds of game time; then the rider is free to go.
  await game.holdClock();
  let s = await game.advance(1);
  for (let i = 0; i < 50 && !s.player; ++i) s = await game.advance(5);
  assert.ok(s.player, 'no rider after the phone call');
  const called = s;
  while (!(s.time > called.time + 9 && s.ui.some((u) => u.name === 'Accelerate'))) {
    assert.ok(s.time < called.time + 30, 'no riding controls after the call');
    s = await game.advance(25);
  }
  const ready = s;
  // Throttle with one thumb, steering with the other.
  await game.hold(['Accelerate', 'Right'], 150);
  const moved = await game.state();
  const d = Math.hypot(moved.player.x - ready.player.x, moved.player.z - ready.player.z);
  assert.ok(d > 2, `the bike moved ${d.toFixed(2)} m`);
});

test('progress survives a reload', async () => {
  await game.page.reload();
  await game.scene('Splash', 20);
  assert.equal(await game.read('UnlockedLevel', 1), 2);
  assert.equal(await game.read('Selectedlevel', 0), 0);
});

test('offline: with the network blocked a reload still reaches the main menu, progress kept', async () => {
  // The worker that came with the first start keeps this build; a start after it is its own.
  await game.page.evaluate(() => navigator.serviceWorker.ready);
  if (!(await game.page.evaluate(() => Boolean(navigator.serviceWorker.controller)))) {
    await game.page.reload();
    await game.scene('Splash', 20);
  }
  const build = (await game.state()).build;
  await context.setOffline(true);
  try {
    await game.page.reload();
    await game.scene('MainMenu', 60);
    assert.equal((await game.state()).build, build);
    assert.equal(await game.read('UnlockedLevel', 1), 2);
    // The network really was away: what the worker does not keep cannot be had.
    const elsewhere = await game.page.evaluate(() => fetch('not-in-the-build.txt').then(
      (r) => `answered ${r.status}`, () => 'unreachable'));
    assert.equal(elsewhere, 'unreachable');
  } finally {
    await context.setOffline(false);
  }
});

/// The state of the page's audio context, once it is `want` (or whatever it is after 20 s).
function audioState(g, want) {
  return g.page.waitForFunction((w) => {
    const c = Module.SDL2 && Module.SDL2.audioContext;
    return c && (!w || c.state === w) ? c.state : null;
  }, want, { timeout: 20000 }).then((h) => h.jsonValue(), () => g.page.evaluate(
    () => (Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none')));
}

test('a hidden page suspends the sound and wakes it on return', async () => {
  await game.scene('MainMenu');
  assert.equal(await audioState(game, 'running'), 'running');
  await setHidden(game, true);
  assert.equal(await audioState(game, 'suspended'), 'suspended');
  await setHidden(game, false);
  assert.equal(await audioState(game, 'running'), 'running');
});

test('leaving the page and coming back asks for the app-open ad, then shows it', async () => {
  await game.scene('MainMenu');
  const before = game.lines.length;
  await leaveAndReturn(game);
  const since = game.lines.slice(before).join('\n');
  assert.match(since, /page hidden, the game goes to the background/);
  assert.match(since, /page shown, the game comes back to the foreground/);
  assert.match(since, /app-?open/i);
  await game.page.waitForTimeout(3000);
  await leaveAndReturn(game);
  await game.until('the app-open test ad', (s) => s.ad === 'appopen', 10);
  await game.closeAd();
});

test('a corrupt stored file is set aside and the game still starts', async () => {
  await game.page.evaluate(() => new Promise((ok, fail) => {
    FS.writeFile('/pillion/progress.store', 'not a store at all');
    FS.syncfs(false, (err) => (err ? fail(err) : ok()));
  }));
  const before = game.lines.length;
  await game.page.reload();
  await game.scene('Splash', 20);
  const since = game.lines.slice(before).join('\n');
  assert.match(since, /corrupt/);
  const files = await game.page.evaluate(() => FS.readdir('/pillion'));
  assert.ok(files.some((f) => f.includes('corrupt')), files.join(' '));
});

/// Waits for a close of a page or context that may hold a hung tab, but no more than `seconds`:
/// a renderer that never answers is the browser's to end (it goes with the browser at the
/// latest), not a reason for the test to wait for ever.
function closeWithin(closing, seconds) {
  return Promise.race([closing.catch(() => {}), new Promise((ok) => setTimeout(ok, seconds * 1000).unref())]);
}

/// From the splash screen to the career's level selection, tapping as a player does.
async function toCareerLevels(g) {
  await g.scene('Splash', 20);
  await menusToCareerLevels(g);
}

/// From the main menu (or on its way there) to the career's level selection.
async function menusToCareerLevels(g) {
  await g.scene('MainMenu');
  await g.tap('Play');
  await g.closeAd();
  await g.scene('PlayerSelection');
  await g.tap('Play');
  await g.closeAd();
  await g.scene('ModeSelection');
  await g.tap('CareerMode');
  await g.closeAd();
  await g.scene('LevelSelection');
}

/// Whether the level tile `n` (1-based, as its label reads) shows its lock.
function lockedTile(s, n) {
  const tile = s.drawn.find((d) => d.name === `Level${n}`);
  return s.drawn.some((d) => d.name === 'Locked' && d.x === tile.x && d.y === tile.y);
}

test('a tab closed while a save is on its way to storage leaves the last commit readable', async () => {
  // No service worker here: it would share the hung tab's process and keep it, and its hold
  // on the save folder, alive after the tab is closed.
  const closing = await run.browser.newContext({ ...phone, serviceWorkers: 'block' });
  const g = await openGame(closing, run.url);
  await toCareerLevels(g);
  const rewardShown = (st) => !st.saving && st.ui.some((u) => u.op === 'rewardunlock' && u.interactable);
  let s = await g.until('the level selection stored', rewardShown, 20);
  const stored = await g.read('UnlockedLevel', 1);
  // The next save's first write into the browser's storage never finishes: the page hangs
  // there, mid-transaction, and the tab is closed under it.
  await g.page.evaluate(() => {
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (...args) {
      const request = put.apply(this, args);
      console.log('Pillion test: a save is under way');
      for (;;) {}  // eslint-disable-line no-empty
      return request;  // eslint-disable-line no-unreachable
    };
  });
  await g.tap('rewardunlock', s.ui.find((u) => u.op === 'rewardunlock' && u.interactable).arg);
  const end = Date.now() + 10000;
  // The page is hung from the line on: nothing may ask it anything now (an answer would
  // never come).
  while (!g.saw(/a save is under way/)) {
    if (Date.now() >= end) assert.fail(`no save began: ${g.lines.slice(-5).join(' / ')}`);
    await new Promise((ok) => setTimeout(ok, 50));
  }
  await closeWithin(g.page.close({ runBeforeUnload: false }), 30);

  // The closed tab's hold on the save folder goes with its process; until then a new tab is
  // refused and is reloaded, as its message asks.
  let again;
  for (let tries = 0; ; ++tries) {
    again = await openGame(closing, run.url);
    const started = await again.page.waitForFunction(
      () => (window.pillion && window.pillion.state() ? 'started' : null) ||
            (document.querySelector('#message.shown') ? 'refused' : null),
      null, { timeout: 20000 }).then((h) => h.jsonValue());
    if (started === 'started') break;
    assert.ok(tries < 20, 'the closed tab still holds the save folder');
    await again.page.close();
    await new Promise((ok) => setTimeout(ok, 250));
  }
  await again.scene('Splash', 20);
  assert.equal(await again.read('UnlockedLevel', 1), stored);
  assert.ok(!again.saw(/corrupt|could not read/i), again.lines.join('\n'));
  const files = await again.page.evaluate(() => FS.readdir('/pillion'));
  assert.ok(!files.some((f) => f.includes('corrupt')), files.join(' '));
  await closeWithin(closing.close(), 30);
});

test('a new build replaces the offline copy whole after a reload, and progress stays', async () => {
  // A site of its own, on a server of its own (another origin: its own worker and storage),
  // written from a copy of the build so that the test can publish a second build.
  const work = mkdtempSync(join(tmpdir(), 'pillion-update-'));
  const build = join(work, 'build');
  const published = join(work, 'site');
  mkdirSync(build);
  for (const f of ['index.html', 'index.js', 'index.wasm', 'index.data']) copyFileSync(join(dir, f), join(build, f));
  const first = writeSite(build, published).version;
  const { server, url } = await serve({ dir: published, port: 0, quiet: true, base });
  const own = await run.browser.newContext(phone);
  try {
    const g = await openGame(own, `${url}?scene=MainMenu`);
    await g.scene('MainMenu', 30);
    await g.page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    // Something kept in the browser's storage: a settings toggle, tapped.
    await g.tap('setting');
    await g.tap('ToggleTilt');
    await g.until('the toggle stored', (st) => !st.saving && st.saves > 0 &&
                  st.drawn.some((d) => d.text === 'TILT STEERING: ON'), 20);
    await g.page.reload();
    await g.scene('MainMenu', 30);
    assert.equal((await g.state()).build, first);
    assert.ok(await g.page.evaluate(() => Boolean(navigator.serviceWorker.controller)));

    // The next build is published; the page in the player's hand goes on with the first.
    appendFileSync(join(build, 'index.js'), '\n// the next build\n');
    const second = writeSite(build, published).version;
    assert.notEqual(second, first);
    const before = g.lines.length;
    await g.page.reload();
    await g.scene('MainMenu', 30);
    assert.equal((await g.state()).build, first);
    // The browser looks for a newer worker as the page loads: it installs meanwhile.
    const end = Date.now() + 120000;
    while (!(await g.page.evaluate(() => navigator.serviceWorker.getRegistration().then(
      (reg) => Boolean(reg && reg.waiting))))) {
      assert.ok(Date.now() < end, `the next build was never fetched: ${g.lines.slice(before).join(' / ')}`);
      await new Promise((ok) => setTimeout(ok, 250));
    }
    await g.until('the page told', () => g.lines.slice(before).some((l) => /a new version is ready/.test(l)), 20);
    // The next start is the next build, every file of it.
    await g.page.reload();
    await g.until('the next build', (st) => st.build === second && st.scene === 'MainMenu', 60);
    assert.ok(g.saw(/starting the new version/));
    const seen = await g.page.evaluate(async () => ({
      caches: await caches.keys(),
      script: (await (await fetch('index.js')).text()).endsWith('// the next build\n'),
      page: (await (await fetch('./')).text()).includes(document.querySelector('meta[name="pillion-build"]').content),
    }));
    assert.equal(seen.caches.length, 1);
    assert.ok(seen.caches[0].endsWith(second), seen.caches.join(', '));
    assert.ok(seen.script && seen.page);
    assert.equal(await g.read('tiltSteering', 0), 1);
  } finally {
    await own.close();
    await new Promise((ok) => server.close(ok));
    rmSync(work, { recursive: true, force: true });
  }
});

test('every way the game can fail shows the player what happened and what to try', async () => {
  const outOfMemory = 'WebAssembly.instantiate(): Out of memory: Cannot allocate Wasm memory for new instance';
  const cases = [
    { what: 'no WebGL 2', message: /needs WebGL 2/,
      init: () => {
        const get = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
          return kind === 'webgl2' ? null : get.call(this, kind, ...rest);
        };
      } },
    { what: 'the game script never comes', message: /could not be downloaded/,
      route: ['**/index.js', (r) => r.abort()] },
    { what: 'the module never comes', message: /could not be downloaded/,
      route: ['**/index.wasm', (r) => r.abort()] },
    { what: 'the data file is missing', message: /could not be downloaded/,
      route: ['**/index.data', (r) => r.fulfill({ status: 404, body: 'not found' })] },
    { what: 'a module the browser cannot compile', message: /could not start in this browser/,
      route: ['**/index.wasm', (r) => r.fulfill({ status: 200, contentType: 'application/wasm', body: 'not a module' })] },
    { what: 'no memory for the module', message: /ran out of memory/,
      init: (text) => {
        const refuse = () => Promise.reject(new RangeError(text));
        WebAssembly.instantiate = refuse;
        WebAssembly.instantiateStreaming = refuse;
      }, arg: outOfMemory },
    { what: 'memory that cannot grow while playing', message: /ran out of memory/,
      after: async (g) => {
        await g.scene('Splash', 30);
        await g.page.evaluate(() => {
          WebAssembly.Memory.prototype.grow = () => { throw new RangeError('WebAssembly.Memory.grow(): Maximum memory size exceeded'); };
          setTimeout(() => Module._malloc(1 << 29));
        });
      } },
    { what: 'an error in the running game', message: /stopped because of an error/,
      after: async (g) => {
        await g.scene('Splash', 30);
        await g.page.evaluate(() => setTimeout(() => { Module.pillionPage.tick = () => { throw new Error('a fault'); }; }));
      } },
  ];
  for (const c of cases) {
    const own = await run.browser.newContext({ ...phone, serviceWorkers: 'block' });
    try {
      if (c.init) await own.addInitScript(c.init, c.arg);
      if (c.route) await own.route(...c.route);
      const g = await openGame(own, run.url);
      if (c.after) await c.after(g);
      await g.page.waitForSelector('#message.shown', { timeout: 60000 }).catch(() => {
        throw new Error(`${c.what}: no message; the page said ${g.lines.slice(-6).join(' / ')}`);
      });
      const text = await g.page.textContent('#message');
      assert.match(text, c.message, `${c.what}: ${text}`);
      // One or two sentences, and what to try.
      assert.ok(text.length < 200 && /reload|try|update|check/i.test(text), `${c.what}: ${text}`);
      assert.ok(await g.page.isVisible('#message'), c.what);
    } finally {
      await own.close();
    }
  }
});

test('tilt steering: off at first, asked for on first use, and it steers through the steering controls', async () => {
  const own = await run.browser.newContext({ ...phone, serviceWorkers: 'block' });
  // As on a phone whose browser asks the player first: the question may come only just after
  // a tap (the script driving the page counts as a gesture, so the taps are kept here).
  await own.addInitScript(() => {
    window.pillionAsked = 0;
    let tapped = -1e9;
    for (const kind of ['touchend', 'click'])
      window.addEventListener(kind, (e) => { if (e.isTrusted) tapped = performance.now(); }, true);
    DeviceOrientationEvent.requestPermission = () => {
      window.pillionAsked++;
      return performance.now() - tapped < 1000 ? Promise.resolve('granted')
        : Promise.reject(new DOMException('not from a tap', 'NotAllowedError'));
    };
  });
  try {
    let g = await openGame(own, `${run.url}?scene=MainMenu`);
    let s = await g.scene('MainMenu', 30);
    assert.equal(s.tiltSteering, false);
    assert.equal(s.tiltListening, false);
    await g.tap('setting');
    await g.tap('ToggleTilt');
    s = await g.until('tilt steering on', (st) => st.tiltListening, 20);
    assert.equal(s.tiltSteering, true);
    assert.equal(await g.read('tiltSteering', 0), 1);
    assert.ok(await g.page.evaluate(() => window.pillionAsked) >= 1);
    await g.until('the toggle stored', (st) => !st.saving && st.saves > 0, 20);
    await g.page.close();

    // A level, started afresh: tilt steering is on from the launch, and the sensor is asked
    // for again at the player's first tap.
    g = await openGame(own, `${run.url}?scene=StuntMode`);
    await g.scene('StuntMode', 30);
    await g.holdClock();
    s = await g.advance(10);
    assert.equal(s.tiltSteering, true);
    assert.equal(s.tiltListening, false);
    const fingers = await new Fingers(g.page).open();
    const throttle = s.ui.find((u) => u.name === 'Accelerate');
    await fingers.tap(throttle);
    s = await g.until('the sensor allowed', (st) => st.tiltListening, 20);

    const angle = await g.page.evaluate(() => screen.orientation.angle);
    /// A reading of a phone turned like a wheel by `degrees` (right positive).
    const turned = (degrees) => (angle === 90 ? { beta: degrees, gamma: 0 } : angle === 270
      ? { beta: -degrees, gamma: 0 } : angle === 180 ? { beta: 0, gamma: -degrees } : { beta: 0, gamma: degrees });
    const tilt = (degrees) => g.page.evaluate((o) => window.dispatchEvent(
      new DeviceOrientationEvent('deviceorientation', { alpha: 0, ...o })), turned(degrees));
    const held = (st) => st.ui.filter((u) => u.held).map((u) => u.name).sort();
    const turn = (a, b) => ((b - a + 540) % 360) - 180;

    await fingers.press(throttle);
    s = await g.advance(50);
    const level = s.player.heading;
    assert.deepEqual(held(s), ['Accelerate']);
    await tilt(25);
    s = await g.advance(40);
    assert.deepEqual(held(s), ['Accelerate', 'Right']);
    const right = turn(level, s.player.heading);
    await tilt(-25);
    s = await g.advance(1);
    const atLeft = s.player.heading;
    s = await g.advance(60);
    assert.deepEqual(held(s), ['Accelerate', 'Left']);
    const left = turn(atLeft, s.player.heading);
    assert.ok(Math.abs(right) > 5 && Math.abs(left) > 5 && Math.sign(right) !== Math.sign(left),
              `turned ${right.toFixed(1)} then ${left.toFixed(1)} degrees`);
    // Level again: the thumb alone.
    await tilt(2);
    s = await g.advance(5);
    assert.deepEqual(held(s), ['Accelerate']);
    await fingers.close();
  } finally {
    await own.close();
  }
});

// A ride kept, ridden against and handed on: stunt course 0 ridden by touch (the throttle
// held) is the course's best; its next ride has the ghost of it ahead of the bike; SHARE puts
// a link holding the ride on the clipboard, and the link opened in a fresh browser (no
// progress, no kept ride) plays the same ride to the same finish before the game starts. A
// link of another build, or one damaged on the way, is refused with a message and the game
// starts as ever.
test('a ride by touch, its ghost on the next ride, and the ride shared as a link that plays it again', async () => {
  const own = await run.browser.newContext({ ...phone, permissions: ['clipboard-read', 'clipboard-write'] });
  const visit = async (ctx, link) => {
    const page = await ctx.newPage();
    const lines = [];
    page.on('console', (m) => lines.push(m.text()));
    const u = new URL(link);
    u.searchParams.set('ads', 'uncapped');
    await page.goto(u.toString());
    return new Game(page, lines);
  };
  try {
    let g = await openGame(own, `${run.url}?scene=StuntMode`);
    await g.scene('StuntMode', 30);
    await g.holdClock();
    let s = await g.advance(2);
    assert.equal(s.ghost, null, 'no ghost before a ride is kept');
    const fingers = await new Fingers(g.page).open();
    await fingers.press(s.ui.find((u) => u.name === 'Accelerate'));
    const completed = (st) => st.drawn.some((d) => d.name === 'LevelComplete');
    for (let i = 0; i < 80 && !completed(s); ++i) s = await g.advance(25);
    assert.ok(completed(s), 'the throttle held reaches the finish');
    const finish = s.player;
    await fingers.close();
    await g.closeAd();
    // Kept in the browser's storage with the commit.
    await g.until('the ride stored', (st) => !st.saving && st.saves > 0, 20);

    await g.tap('Share');
    const link = await g.until('the link', () => true, 5).then(() =>
      g.page.waitForFunction(() => Module.pillionPage.lastShared, null, { timeout: 20000 })).then((h) => h.jsonValue());
    assert.ok(link.startsWith(run.url.replace(/\?.*$/, '')), link);
    const fragment = link.slice(link.indexOf('#'));
    assert.ok(fragment.startsWith('#ride='), fragment.slice(0, 20));
    assert.ok(fragment.length <= 4096, `a link fragment of ${fragment.length} characters`);
    assert.equal(await g.page.evaluate(() => navigator.clipboard.readText()), link);

    // The next ride of the course: the ghost rides ahead of a bike that waits.
    await g.tap('restart');
    await g.closeAd();
    s = await g.until('the next ride', (st) => st.scene === 'StuntMode' && !completed(st) && st.ghost, 20);
    const ghostAt = s.ghost.z;
    s = await g.advance(100);
    assert.ok(s.ghost && s.ghost.z > ghostAt + 5, `the ghost rode from ${ghostAt} to ${s.ghost && s.ghost.z}`);
    assert.ok(Math.abs(s.player.z - finish.z) > 50, 'the player still waits at the start');
    await g.page.close();

    // The link, opened in a fresh browser: the ride plays in place of the game, to the finish.
    const fresh = await run.browser.newContext(phone);
    try {
      const w = await visit(fresh, link);
      await w.until('the replay', (st) => st.playback && st.scene === 'StuntMode', 40);
      await w.holdClock();
      let r = await w.advance(1);
      for (let i = 0; i < 80 && r.playback && !completed(r); ++i) r = await w.advance(25);
      assert.ok(completed(r), 'the replay reaches the complete panel');
      assert.ok(Math.hypot(r.player.x - finish.x, r.player.z - finish.z) < 0.01,
                `the replay finished at ${JSON.stringify(r.player)}, the ride at ${JSON.stringify(finish)}`);
      r = await w.until('the game after the replay', (st) => !st.playback, 20);
      assert.equal(r.scene, 'Splash');
      assert.ok(w.saw(/a shared ride of stunt level 0 to play/), w.lines.join('\n'));
      assert.equal(await w.read('StuntUnlocked', 1), 1, 'the replay wrote no progress');
      // Then the level is offered, and it is open (the first of its mode): it starts.
      await w.until('the offer', () => w.saw(/the player is offered stunt level 0/), 20);
      await w.page.click('#ride-offer');
      await w.scene('StuntMode', 20);
      await w.page.close();

      // Refused: another build's link, and a link cut short on the way.
      const [, body] = fragment.split('#ride=');
      const data = body.slice(body.lastIndexOf('.') + 1);
      for (const [what, bad, told] of [
        ['another build', `${run.url.replace(/\?.*$/, '')}#ride=other-build.${data}`, /another version of Pillion/],
        ['a damaged link', link.slice(0, link.length - 40), /damaged/],
      ]) {
        const b = await visit(fresh, bad);
        await b.scene('Splash', 40);
        const st = await b.state();
        assert.equal(st.playback, false, what);
        assert.ok(b.saw(told), `${what}: ${b.lines.join('\n')}`);
        assert.ok(await b.page.evaluate(() => document.getElementById('notice').classList.contains('shown')), what);
        await b.page.close();
      }
    } finally {
      await fresh.close();
    }
  } finally {
    await own.close();
  }
});

// The quickest career level with a passenger (LEVEL 2: about a minute of game time, the
// phone call's cut-scene included); the one level quicker than it has no passenger, no call
// and no turn. The rider looks at the screen every second game frame (25 times a second of
// game time, quicker than a person reacts) and the game runs those frames whatever the
// wall clock says: a slow machine makes the test take longer, never ride differently.
test('a whole career level by touch: phone call, two thumbs, the complete panel, a buzz, progress kept', async () => {
  await context.close();  // the other tab would share the machine's time with this ride
  const phoneContext = await run.browser.newContext(phone);
  // The vibrations the game asks the phone for, noted.
  await phoneContext.addInitScript(() => {
    window.pillionBuzzes = [];
    navigator.vibrate = (ms) => {
      window.pillionBuzzes.push(ms);
      return true;
    };
  });
  const g = await openGame(phoneContext, run.url);
  await toCareerLevels(g);
  const rewardButton = (st) => st.ui.find((u) => u.op === 'rewardunlock' && u.interactable);
  let s = await g.until('a reward button', rewardButton, 10);
  assert.ok(lockedTile(s, 2));
  // The reward button opens the next locked level, whether or not its ad is watched.
  const reward = rewardButton(s);
  await g.tap('rewardunlock', reward.arg);
  await g.until('the level unlocked', (st) => !lockedTile(st, 2), 10);
  await g.closeAd();
  await g.tap('PlayLevel', 1);
  await g.closeAd();
  await g.scene('Difficulty');
  await g.tap('difficultybtn');
  await g.closeAd();
  await g.scene('GamePlay');
  await g.closeAd();

  const fingers = await new Fingers(g.page).open();
  const rider = new TouchRider(fingers, 'career');
  await g.holdClock();
  const first = await g.advance(1);
  let bothThumbs = 0;  // frames drawn with the throttle and a steering control pressed at once
  for (;;) {
    s = await g.advance(2);
    if (s.drawn.some((d) => d.name === 'LevelComplete')) break;
    assert.ok(!s.drawn.some((d) => d.name === 'LevelFailed'), 'the level failed');
    // Twice the level's time on its clock: the rider never got there.
    assert.ok(s.time - first.time < 240, `the ride did not end; last taps ${rider.taps.join(' ')}, ` +
              `screen ${JSON.stringify(s.drawn.filter((d) => d.text || d.icon))}`);
    if (s.ad) {
      // A full-screen ad lets go of every control; the rider taps it away first.
      await rider.release();
      await g.closeAd();
      continue;
    }
    const pressed = s.ui.filter((u) => u.held).map((u) => u.axis);
    if (pressed.includes('throttle') && pressed.includes('steer')) bothThumbs++;
    await rider.act(s);
  }
  await rider.release();
  await fingers.close();
  assert.ok(rider.taps.includes('mobilebutton'), rider.taps.join(' '));
  assert.ok(rider.taps.includes('timeresume'), rider.taps.join(' '));
  assert.ok(bothThumbs > 0, 'never throttle and steering at once');
  const d = Math.hypot(s.player.x - first.player.x, s.player.z - first.player.z);
  assert.ok(d > 50, `the bike moved ${d.toFixed(1)} m`);
  // The finish buzzed the phone (vibration is on unless turned off in the settings).
  assert.ok((await g.page.evaluate(() => window.pillionBuzzes)).includes(80));

  // The complete panel's NEXT goes on to the level selection with the next level open.
  await g.closeAd();
  const saves = (await g.state()).saves;
  await g.tap('next');
  await g.scene('LevelSelection');
  await g.until('the progress stored', (st) => !st.saving && st.saves > saves && !lockedTile(st, 3), 20);
  assert.equal(await g.read('UnlockedLevel', 1), 3);
  assert.equal(await g.read('Selectedlevel', 0), 2);
  await g.page.reload();
  await g.scene('Splash', 20);
  assert.equal(await g.read('UnlockedLevel', 1), 3);
  await phoneContext.close();
});
