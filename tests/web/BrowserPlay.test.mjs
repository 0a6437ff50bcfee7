// The browser build played in Chromium on a phone-sized touch screen: through the menus into
// a career level, riding by touch, a reward unlock kept over a reload, the page's visibility
// as the app's background and foreground, one tab at a time, a corrupt stored file.
//   node tests/web/BrowserPlay.test.mjs BUILD-WEB-FOLDER
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { test, after, before } from 'node:test';

import { Game, openGame, phone, start } from '../../web/browser.mjs';

const dir = process.argv[2] || 'build-web';
if (!existsSync(join(dir, 'index.html'))) {
  console.log(`no browser build in ${dir} (scripts/web --build-only makes it): not run`);
  process.exit(77);
}
let run;
let context;
let game;

before(async () => {
  run = await start(dir);
  context = await run.browser.newContext(phone);
});
after(async () => {
  await run?.stop();
});

/// Hides the page and shows it again, as a phone does when the player leaves the app.
async function leaveAndReturn(g) {
  const cdp = await g.page.context().newCDPSession(g.page);
  for (const hidden of [true, false]) {
    await g.page.evaluate((h) => {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await g.page.waitForTimeout(300);
  }
  await cdp.detach();
}

test('the page starts on the splash screen, sized to the screen', async () => {
  game = await openGame(context, run.url);
  const s = await game.scene('Splash', 20);
  assert.equal(s.width, 844);
  assert.equal(s.height, 390);
  assert.ok(game.saw(/Pillion: started/));
  assert.ok(!game.saw(/pageerror/), game.lines.join('\n'));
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

test('menus by touch: a reward unlock, then career level 0, the phone call and a ride', async () => {
  await game.scene('MainMenu');
  await game.tap('Play');
  await game.closeAd();
  await game.scene('PlayerSelection');
  await game.tap('Play');
  await game.closeAd();
  await game.scene('ModeSelection');
  await game.tap('CareerMode');
  await game.closeAd();
  await game.scene('LevelSelection');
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
  const called = await game.until('the phone call', (s) => s.player, 10);
  const ready = await game.until('the riding controls after the call',
    (s) => s.time > called.time + 9 && s.ui.some((u) => u.name === 'Accelerate'), 60);
  // Throttle with one thumb, steering with the other.
  await game.hold(['Accelerate', 'Right'], 3000);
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
