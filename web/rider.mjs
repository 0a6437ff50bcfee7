// A rider for the browser build that plays as a player on a phone does: it reads only what
// the screen shows (the HUD's guidance arrow as drawn, the distance and speed labels, the
// panels and buttons on screen) and moves only fingers on the touch screen. Its choices are
// the built-in rider's of the native game (app/Riders.cpp), step for step.

/// Fingers on the page's touch screen, each its own touch (real touch events through the
/// browser's input pipeline): one thumb holds the throttle while the other steers.
export class Fingers {
  constructor(page) {
    this.page = page;
    this.cdp = null;
    this.down = new Map();  // id -> { x, y }
    this.nextId = 1;
  }

  async open() {
    this.cdp = await this.page.context().newCDPSession(this.page);
    return this;
  }

  points() {
    return [...this.down].map(([id, p]) => ({ x: p.x, y: p.y, id }));
  }

  /// A finger goes down on the middle of `rect`; resolves to the finger's id.
  async press(rect) {
    const id = this.nextId++;
    this.down.set(id, { x: rect.x + rect.w / 2, y: rect.y + rect.h / 2 });
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: this.points() });
    return id;
  }

  /// Finger `id` lifts; the others stay where they are.
  async lift(id) {
    const p = this.down.get(id);
    if (!p) return;
    this.down.delete(id);
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [{ x: p.x, y: p.y, id }] });
  }

  /// A tap with one more finger, the others held meanwhile.
  async tap(rect) {
    await this.lift(await this.press(rect));
  }

  async close() {
    if (!this.cdp) return;
    if (this.down.size > 0) {
      this.down.clear();
      await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    }
    await this.cdp.detach().catch(() => {});
    this.cdp = null;
  }
}

const number = (text) => {
  const v = parseFloat(text);
  return Number.isFinite(v) ? v : 0;
};

/// What the rider sees on one screen state (window.pillion.state()).
export function readScreen(s) {
  const drawn = s.drawn || [];
  const label = (name) => drawn.find((d) => d.name === name && d.text !== undefined);
  const arrow = drawn.find((d) => d.icon === 'arrow');
  const screen = {
    // The riding controls on screen: what each does, by its axis and direction.
    controls: s.ui.filter((u) => u.axis !== undefined),
    guided: Boolean(arrow),
    bearing: 0,
    distance: 0,   // metres along the way to the place the rider is sent to
    turnIn: -1,    // metres to the turn the prompt announces ("Left in 40 m"); -1 for none
    stop: drawn.some((d) => d.icon === 'stop'),
    speed: 0,
    air: -1,
  };
  if (arrow) {
    // The arrow's angle as drawn, clockwise from straight up: the way's bearing, right positive.
    const a = ((arrow.angle % 360) + 540) % 360 - 180;
    screen.bearing = a;
    const d = label('GuideDistance');
    if (d) screen.distance = number(d.text);
    const p = label('GuidePrompt');
    const at = p ? p.text.indexOf(' in ') : -1;
    if (at >= 0) screen.turnIn = number(p.text.slice(at + 4));
    const v = label('Speedometer');
    if (v) screen.speed = number(v.text) / 3.6;
    const air = label('AirTime');
    if (air && air.text) screen.air = number(air.text.slice(4));
  }
  return screen;
}

/// The visible, tappable button that runs `op` (with `arg`), as the state lists it.
export function findButton(s, op, arg) {
  return s.ui.find((r) => r.op === op && r.interactable && (arg === undefined || r.arg === arg));
}

const kLeanBackFor = 0.12;  // seconds the stunt rider leans back as a jump begins
const kStuckFor = 1.0;      // seconds of throttle at a standstill before backing off
const kReverseFor = 1.6;    // seconds of reversing then

/// Rides the running level: between two frames, looks at the screen and moves its fingers.
export class TouchRider {
  /// `mode`: 'career', 'stunt' or 'race'.
  constructor(fingers, mode = 'career') {
    this.fingers = fingers;
    this.mode = mode;
    this.calledBack = false;  // the phone is answered once
    this.steering = 0;        // -1 left, 0 none, 1 right
    this.stuck = 0;
    this.reversing = 0;
    this.held = new Map();    // 'throttle+' -> finger id
    this.taps = [];           // the buttons tapped, in order (op names)
    this.lastTime = null;
  }

  /// How many riding controls this rider holds at once right now.
  holding() {
    return this.held.size;
  }

  async hold(screen, axis, sign, want) {
    const key = axis + (sign > 0 ? '+' : '-');
    const id = this.held.get(key);
    if (want && id === undefined) {
      const c = screen.controls.find((u) => u.axis === axis && u.value * sign > 0);
      if (c) this.held.set(key, await this.fingers.press(c));
    } else if (!want && id !== undefined) {
      this.held.delete(key);
      await this.fingers.lift(id);
    }
  }

  async steer(screen, bearing) {
    // A thumb on one side until the arrow comes round, with a little slack so that the
    // rider does not flick between the two on a straight.
    const on = this.mode === 'race' ? 3 : 4;
    const off = 1;
    let want = this.steering;
    if (this.steering === 0 && bearing > on) want = 1;
    if (this.steering === 0 && bearing < -on) want = -1;
    if (this.steering === 1 && bearing < off) want = bearing < -on ? -1 : 0;
    if (this.steering === -1 && bearing > -off) want = bearing > on ? 1 : 0;
    this.steering = want;
    await this.hold(screen, 'steer', 1, want === 1);
    await this.hold(screen, 'steer', -1, want === -1);
  }

  async tapButton(s, op) {
    const b = findButton(s, op);
    if (!b) return false;
    await this.fingers.tap(b);
    this.taps.push(op);
    return true;
  }

  /// One look at the screen state `s` and what the fingers do about it.
  async act(s) {
    const frame = this.lastTime === null ? 0 : Math.max(0, s.time - this.lastTime);
    this.lastTime = s.time;
    // Buttons first: an instruction's OK, and the phone when a client calls.
    if (await this.tapButton(s, 'timeresume')) return;
    if (this.mode === 'career' && !this.calledBack && (await this.tapButton(s, 'mobilebutton'))) {
      this.calledBack = true;
      return;
    }
    const screen = readScreen(s);
    if (screen.controls.length === 0 || !screen.guided) return;  // nothing to ride with yet

    // The speed to ride at: flat out on the straights, easing for bends and for the place
    // to stop at, as far ahead as the satnav shows them.
    const top = this.mode === 'career' ? 17 : 40;
    const bend = this.mode === 'race' ? 14 : 9;
    const easing = 5;  // m/s^2 the rider plans to brake at
    let target = top;
    // A place to stop at, as far as the way runs straight to it; else the turn announced.
    if (screen.stop) {
      const room = Math.max(0, screen.distance - 1.5);
      target = Math.min(target, Math.sqrt(2 * easing * room));
    } else if (this.mode !== 'stunt' && screen.turnIn >= 0) {
      const room = Math.max(0, screen.turnIn - 3);
      target = Math.min(target, Math.sqrt(bend * bend + 2 * easing * room));
    }
    if (Math.abs(screen.bearing) > 25) target = Math.min(target, bend);
    // A stunt deck has no room to turn round on: past the stop, stop where it is.
    const behind = this.mode === 'stunt' && Math.abs(screen.bearing) > 100;
    if (behind) target = 0;
    const throttle = screen.speed < target - 0.3;
    const brake = screen.speed > target + (target < 1 ? 0.3 : 1.5);

    // Held against a wall, the throttle gets nowhere: back off on a fresh press of the
    // brake, turning the other way, then ride on.
    if (this.reversing > 0) {
      this.reversing -= frame;
      await this.hold(screen, 'throttle', 1, false);
      await this.hold(screen, 'brake', 1, this.reversing > 0);
      await this.steer(screen, -screen.bearing);
      return;
    }
    this.stuck = this.held.has('throttle+') && screen.speed < 0.5 ? this.stuck + frame : 0;
    if (this.stuck > kStuckFor && this.mode !== 'stunt') {
      this.stuck = 0;
      this.reversing = kReverseFor;
      await this.hold(screen, 'throttle', 1, false);
      await this.hold(screen, 'brake', 1, false);  // the press that reverses must be a fresh one
      return;
    }

    await this.steer(screen, behind ? 0 : screen.bearing);
    // Off a ramp the bike's nose drops: a short lean back as it leaves holds it level.
    await this.hold(screen, 'lean', -1, screen.air >= 0 && screen.air < kLeanBackFor);
    await this.hold(screen, 'throttle', 1, throttle);
    await this.hold(screen, 'brake', 1, brake);
  }

  /// Lets go of every control.
  async release() {
    for (const id of this.held.values()) await this.fingers.lift(id);
    this.held.clear();
    this.steering = 0;
  }
}
