// The browser build's figures in Chromium with software WebGL on a phone-sized landscape
// screen: the download (gzipped), the time from page load to the splash screen, and in each
// level scene while the throttle is held the frames drawn per second and the CPU time a
// drawn frame costs in the page (the game) and in the GPU process (software WebGL and the
// compositor), read from /proc for the browser's processes. The CPU times hold on a loaded
// machine, where the rate does not.
//   node bench/web/WebBench.mjs [BUILD-WEB-FOLDER] [--seconds N]
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

import { openGame, phone, start } from '../../web/browser.mjs';

const args = process.argv.slice(2);
const dir = args.find((a) => !a.startsWith('--')) || 'build-web';
const site = join(dir, 'site');  // what a player downloads
const si = args.indexOf('--seconds');
const seconds = si >= 0 ? Number(args[si + 1]) : 10;

function downloadSize() {
  let raw = 0;
  let gz = 0;
  for (const f of ['index.html', 'index.js', 'index.wasm', 'index.data']) {
    const body = readFileSync(join(site, f));
    raw += body.length;
    gz += gzipSync(body, { level: 9 }).length;
  }
  return { raw, gz };
}

/// CPU seconds used so far by this program's descendant processes, by Chromium process type.
function cpuByType() {
  const children = new Map();
  for (const d of readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = readFileSync(`/proc/${d}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const cmd = readFileSync(`/proc/${d}/cmdline`, 'utf8');
      const type = (cmd.match(/--type=([a-z-]+)/) || [null, 'browser'])[1];
      const p = { pid: Number(d), cpu: (Number(f[11]) + Number(f[12])) / 100, type };
      const ppid = Number(f[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(p);
    } catch {
      // gone meanwhile
    }
  }
  const total = {};
  const walk = (pid) => {
    for (const c of children.get(pid) || []) {
      total[c.type] = (total[c.type] || 0) + c.cpu;
      walk(c.pid);
    }
  };
  walk(process.pid);
  return total;
}

const mb = (n) => (n / 1e6).toFixed(2);
const { raw, gz } = downloadSize();
console.log(`download: ${mb(gz)} MB gzipped (${mb(raw)} MB raw; html + js + wasm + data)`);

const run = await start(site);
try {
  // Page load to the first frame of the splash screen, each in a fresh browser profile.
  const times = [];
  for (let i = 0; i < 5; ++i) {
    const context = await run.browser.newContext(phone);
    const game = await openGame(context, run.url);
    await game.until('the splash screen', (s) => s.scene === 'Splash' && s.frame > 0, 30);
    // Milliseconds since the page's navigation began (within the 100 ms polling step).
    times.push(Math.round(await game.page.evaluate(() => performance.now())));
    await context.close();
  }
  times.sort((a, b) => a - b);
  console.log(`page load to splash: median ${times[2]} ms (best ${times[0]}, worst ${times[4]})`);

  for (const scene of ['GamePlay', 'StuntMode', 'RaceMode']) {
    const context = await run.browser.newContext(phone);
    const game = await openGame(context, `${run.url}?scene=${scene}`);
    await game.scene(scene, 30);
    await game.page.waitForTimeout(2000);  // past the first frames' shader and buffer set-up
    await game.page.keyboard.down('ArrowUp');
    const a = await game.state();
    const cpuA = cpuByType();
    await game.page.waitForTimeout(seconds * 1000);
    const b = await game.state();
    const cpuB = cpuByType();
    await game.page.keyboard.up('ArrowUp');
    const draws = b.draws - a.draws;
    const fps = draws / seconds;
    const gameRate = (b.time - a.time) / seconds;
    const ms = (type) => (((cpuB[type] || 0) - (cpuA[type] || 0)) * 1000 / Math.max(1, draws)).toFixed(1);
    console.log(`${scene}: ${fps.toFixed(1)} fps at ${b.width}x${b.height} ` +
                `(game time ${gameRate.toFixed(2)} s per second; CPU per frame: page ${ms('renderer')} ms, ` +
                `GPU process ${ms('gpu-process')} ms)`);
    await context.close();
  }
} finally {
  await run.stop();
}
