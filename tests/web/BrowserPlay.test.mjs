// The browser build played in Chromium on a phone-sized touch screen: through the menus into
// a career level, riding by touch, a reward unlock kept over a reload, the page's visibility
// as the app's background and foreground, one tab at a time, a corrupt stored file, and a
// whole career level played from the splash screen to its complete panel by a rider that
// sees only the screen and moves only fingers.
//   node tests/web/BrowserPlay.test.mjs BUILD-WEB-FOLDER
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { test, after, before } from 'node:test';

const dir = process.argv[2] || 'build-web';
if (!existsSync(join(dir, 'index.html'))) {
  console.log(`no browser build in ${dir} (scripts/web --build-only makes it): not run`);
  process.exit(77);
}
// Loaded only once there is a build to play: scripts/web installs what they need with it.
const { Game, openGame, phone, start } = await import('../../web/browser.mjs');
const { Fingers, TouchRider } = await import('../../web/rider.mjs');
let run;
let context;
let game;

before(async () => {
  run = await start(dir);
  // The page's ads unpaced, as scripts run them, so each call the rules make meets its ad.
  run.url += '?ads=uncapped';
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
  const closing = await run.browser.newContext(phone);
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
  while (!g.saw(/a save is under way/)) {
    assert.ok(Date.now() < end, `no save began: ${g.lines.slice(-5).join(' / ')} ${JSON.stringify({ ...(await g.state()), ui: undefined, drawn: undefined })}`);
    await new Promise((ok) => setTimeout(ok, 50));
  }
  await g.page.close({ runBeforeUnload: false });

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
  await closing.close();
});

// The quickest career level with a passenger (LEVEL 2: about a minute of game time, the
// phone call's cut-scene included); the one level quicker than it has no passenger, no call
// and no turn. Game time runs with the real clock, so this test lasts as long as the ride.
test('a whole career level by touch: phone call, two thumbs, the complete panel, progress kept', async () => {
  await context.close();  // the other tab would share the machine's time with this ride
  const phoneContext = await run.browser.newContext(phone);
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
  const first = await g.state();
  let bothThumbs = 0;  // frames drawn with the throttle and a steering control pressed at once
  const end = Date.now() + 240 * 1000;
  for (;;) {
    s = await g.frameState();
    if (s.drawn.some((d) => d.name === 'LevelComplete')) break;
    assert.ok(!s.drawn.some((d) => d.name === 'LevelFailed'), 'the level failed');
    assert.ok(Date.now() < end, `the ride did not end; last taps ${rider.taps.join(' ')}, ` +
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
