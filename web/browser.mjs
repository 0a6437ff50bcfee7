// Drives the browser build in Debian's Chromium through playwright-core, for the browser
// test and the browser benchmark. Software WebGL (SwiftShader); no network but loopback.
import { existsSync } from 'node:fs';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import { dirname, join } from 'node:path';

import { serve } from './serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const require = createRequire(join(here, 'package.json'));
const { chromium } = require('playwright-core');

export const chromiumPath = process.env.PILLION_CHROMIUM || '/usr/bin/chromium';

/// A phone held in landscape.
export const phone = {
  viewport: { width: 844, height: 390 },
  screen: { width: 844, height: 390 },
  deviceScaleFactor: 1,
  isMobile: true,
  hasTouch: true,
};

const quietFlags = [
  '--enable-unsafe-swiftshader',
  '--use-angle=swiftshader',
  '--ignore-gpu-blocklist',
  '--autoplay-policy=no-user-gesture-required',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-default-apps',
  '--disable-domain-reliability',
  '--disable-sync',
  '--disable-client-side-phishing-detection',
  '--disable-features=Translate,MediaRouter,OptimizationHints,AutofillServerCommunication,CertificateTransparencyComponentUpdater',
  '--metrics-recording-only',
  '--no-default-browser-check',
  '--no-first-run',
  '--no-pings',
  '--password-store=basic',
  '--use-mock-keychain',
];

function launchArgs() {
  const args = [...quietFlags];
  // Chromium's sandbox needs an unprivileged user; only root must do without it.
  if (typeof process.getuid === 'function' && process.getuid() === 0) args.push('--no-sandbox');
  return args;
}

/// Chromium with a profile of its own in `folder` (not a private window): what a player's
/// browser would say of the page, its installability among it.
export function launchProfile(folder, options = {}) {
  return chromium.launchPersistentContext(folder, {
    ...options, executablePath: chromiumPath, headless: true, args: launchArgs() });
}

/// Serves the site folder `dir` under the host folder `base` on a free loopback port and
/// launches Chromium.
export async function start(dir, { base = '/' } = {}) {
  if (!existsSync(join(dir, 'index.html'))) throw new Error(`no site in ${dir}`);
  const { server, url } = await serve({ dir, port: 0, quiet: true, base });
  const browser = await chromium.launch({ executablePath: chromiumPath, headless: true, args: launchArgs() });
  return {
    url,
    browser,
    async stop() {
      await browser.close().catch(() => {});
      await new Promise((ok) => server.close(ok));
    },
  };
}

/// A page of the game with its console kept, and helpers that act as a player would.
export async function openGame(context, url, { log = false } = {}) {
  const page = await context.newPage();
  const lines = [];
  page.on('console', (m) => {
    lines.push(m.text());
    if (log) console.log(`  [page] ${m.text()}`);
  });
  page.on('pageerror', (e) => {
    lines.push(`pageerror: ${e.message}`);
    if (log) console.log(`  [page error] ${e.message}`);
  });
  // The page's ads unpaced, as scripts run them, so each call the rules make meets its ad.
  await page.goto(url + (url.includes('?') ? '&' : '?') + 'ads=uncapped');
  return new Game(page, lines);
}

export class Game {
  constructor(page, lines) {
    this.page = page;
    this.lines = lines;
  }

  state() {
    return this.page.evaluate(() => (window.pillion ? window.pillion.state() : null));
  }

  /// From now on the game moves only by `advance`: what a test sees then depends on the
  /// game's frames, not on how many of them the machine manages a second.
  holdClock() {
    return this.page.evaluate(() => window.pillion.holdClock());
  }

  /// Runs `frames` game frames (the clock held); resolves to the screen state once they
  /// have run and been drawn.
  advance(frames) {
    return this.page.evaluate((n) => window.pillion.advance(n), frames);
  }

  /// The screen state once the next animation frame has run (the game's frame comes first:
  /// it asked for that frame before this did).
  frameState() {
    return this.page.evaluate(() => new Promise((ok) => {
      requestAnimationFrame(() => ok(window.pillion ? window.pillion.state() : null));
    }));
  }

  read(key, fallback) {
    return this.page.evaluate(([k, f]) => window.pillion.read(k, f), [key, fallback]);
  }

  /// Waits until `test(state)` holds; fails with the last state after `seconds`. With the
  /// clock held, the game runs a frame at a time meanwhile.
  async until(what, test, seconds = 30) {
    const end = Date.now() + seconds * 1000;
    let s = null;
    while (Date.now() < end) {
      // A page that is reloading has no state for a moment.
      s = await this.state().catch(() => null);
      if (s && test(s)) return s;
      if (s && s.clockHeld) await this.advance(1).catch(() => null);
      else await new Promise((ok) => setTimeout(ok, 100));
    }
    throw new Error(`timed out waiting for ${what}; last state: ${JSON.stringify(s && { ...s, ui: undefined })}`);
  }

  async scene(name, seconds = 40) {
    return this.until(`scene ${name}`, (s) => s.scene === name && s.frame > 0, seconds);
  }

  /// The rectangle on screen of the active button with operation `op` (and argument).
  static find(s, op, arg) {
    return s.ui.find((r) => r.op === op && r.interactable && (arg === undefined || r.arg === arg));
  }

  /// Taps the button with operation `op` once it is on screen, closing the test ads that
  /// come up meanwhile as a player would.
  async tap(op, arg, seconds = 20) {
    const what = `a button ${op}${arg === undefined ? '' : `(${arg})`}`;
    const end = Date.now() + seconds * 1000;
    for (;;) {
      const s = await this.until(what, (st) => st.ad || Game.find(st, op, arg),
        Math.max(0.1, (end - Date.now()) / 1000));
      if (s.ad) {
        await this.closeAd();
        continue;
      }
      const r = Game.find(s, op, arg);
      await this.page.touchscreen.tap(r.x + r.w / 2, r.y + r.h / 2);
      return r;
    }
  }

  /// Taps away the full-screen test ad on screen, if any.
  async closeAd() {
    const s = await this.state();
    if (s && s.ad) {
      await this.page.touchscreen.tap(422, 195);
      await this.until('the ad to close', (st) => !st.ad, 10);
    }
  }

  /// Holds fingers down on the named controls for `frames` game frames (real touches; the
  /// clock held).
  async hold(names, frames) {
    const s = await this.state();
    const points = names.map((n, i) => {
      const r = s.ui.find((u) => u.name === n);
      if (!r) throw new Error(`no control ${n} on screen`);
      return { x: r.x + r.w / 2, y: r.y + r.h / 2, id: i + 1 };
    });
    const cdp = await this.page.context().newCDPSession(this.page);
    // Fingers go down one after the other, as thumbs do.
    for (let i = 1; i <= points.length; ++i)
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: points.slice(0, i) });
    await this.holdClock();
    await this.advance(frames);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await cdp.detach();
  }

  saw(pattern) {
    return this.lines.some((l) => pattern.test(l));
  }
}
