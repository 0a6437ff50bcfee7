// The page around the game (linked in front of the game's own JavaScript): the save folder
// in the browser's persistent storage, one tab of the game at a time, the page's
// visibility as the app's background and foreground, landscape full screen on a tap, tilt
// steering from the orientation sensor and vibrations, the offline copy kept by the service
// worker (web/sw.js), a readable message for every way the game can fail to start or stop,
// and the test hook window.pillion.

var pillionSaveFolder = '/pillion';

// What the page's tick tells the game's loop (client/web/WebMainLoop.cpp).
var pillionOnTheClock = -2;
var pillionWait = -1;

Module.pillionPage = {
  loop: 0,        // the game's main loop, handed over when it starts
  saving: false,  // a copy of the save folder is on its way to storage
  saves: 0,       // copies stored so far

  ticks: 0,       // animation frames the game has run
  stepped: false, // the test hook holds the clock: the world moves only by counted frames
  steps: 0,       // frames asked for and not yet run
  waiting: [],    // what waits for those frames to be run and drawn
  running: [],    // what waits for the frames of the tick under way

  // One animation frame of the game begins: pillionWait while the last commit is still on
  // its way to storage (the frame then waits), pillionOnTheClock when the real clock paces
  // the world, else the number of frames to run now.
  tick: function () {
    if (this.saving) return pillionWait;
    this.ticks++;
    if (!this.stepped) return pillionOnTheClock;
    var n = this.steps;
    this.steps = 0;
    this.running = this.waiting;
    this.waiting = [];
    return n;
  },

  // The tick's frames have run and been drawn.
  ticked: function () {
    var done = this.running;
    this.running = [];
    done.forEach(function (f) { f(); });
    // A shared ride's level is offered once its replay has given way to the game.
    var link = pillionRideLink;
    if (link.offer && !link.offered && this.ticks % 10 === 0) {
      var s = window.pillion.state();
      if (s && s.playback === false) link.offerLevel();
    }
  },

  started: function (loop) {
    this.loop = loop;
    console.log('Pillion: started');
    pillionOffline.register();
  },

  // Copies the save folder to IndexedDB. The game runs no frame until this is done.
  flush: function () {
    var page = this;
    page.saving = true;
    FS.syncfs(false, function (err) {
      page.saving = false;
      if (err) {
        console.error('Pillion: could not store progress in the browser: ' + err);
      } else {
        page.saves++;
      }
    });
  },

  // A ride handed on: a link holding it, on the clipboard and the phone's share sheet.
  lastShared: '',
  share: function (ride) {
    var page = this;
    pillionRideLink.make(ride).then(function (link) {
      page.lastShared = link;
      console.log('Pillion: a ride shared as a link of ' + link.length + ' characters, ' +
                  (link.length - link.indexOf('#')) + ' of them its fragment');
      if (navigator.clipboard && navigator.clipboard.writeText)
        navigator.clipboard.writeText(link).catch(function () {});
      if (navigator.share)
        navigator.share({ title: 'Pillion ride', url: link }).catch(function () {});
      pillionNotice('A link to this ride is on the clipboard.');
    }).catch(function (e) {
      console.error('Pillion: the ride could not be made a link: ' + e);
    });
  },

  ended: function () {
    this.show('Pillion has closed.<small>Reload the page to play again.</small>');
  },

  tiltSteering: function (on) {
    if (on) pillionTilt.start(); else pillionTilt.stop();
  },

  vibrate: function (milliseconds) {
    if (!navigator.vibrate) return;
    // Browsers let a page vibrate only once the player has touched it.
    if (navigator.userActivation && !navigator.userActivation.hasBeenActive) return;
    try { navigator.vibrate(milliseconds); } catch (e) {}
  },

  shown: false,
  show: function (html) {
    var m = document.getElementById('message');
    if (!m) return;
    this.shown = true;
    m.innerHTML = html;
    m.classList.add('shown');
  }
};

// ---- When the game cannot start, or stops (the messages are the page's: web/shell.html) ----

var pillionLastError = '';

/// What went wrong, as a kind of message, from the error and what the module last said on its
/// error stream (`said`, where that belongs to the same failure).
function pillionFailureKind(reason, said) {
  var text = String((reason && (reason.stack || reason.message)) || reason || '') + ' ' + said;
  if (/out of memory|\bOOM\b|cannot allocate|enlarge memory/i.test(text)) return 'memory';
  if (/OpenGL|WebGL|GL context|\bE?GLES\b|\bEGL\b/i.test(text)) return 'webgl';
  if (/NetworkError|failed to load|failed to fetch|fetching of the wasm|\s:\shttps?:\/\//i.test(text))
    return 'download';
  if (!Module.pillionPage.loop) return 'start';
  return 'stopped';
}

function pillionFailed(reason, said) {
  var page = Module.pillionPage;
  console.error('Pillion: ' + (reason && reason.message ? reason.message : reason));
  if (page.shown) return;  // the first message stands (another tab, an earlier failure)
  var kind = pillionFailureKind(reason, said || '');
  console.error('Pillion: the player is told: ' + kind);
  page.show(pillionMessages[kind]);
}

Module.printErr = function (text) {
  pillionLastError = text;
  console.error(text);
};
// The module's own failures: a download or compile that failed, memory that could not grow.
Module.onAbort = function (what) { pillionFailed(what, pillionLastError); };
// What is thrown past the game: the data file that never came, or an error in the running
// game. (A file that fails to load is the page's concern: see web/shell.html.)
window.addEventListener('error', function (e) {
  if (e.target && e.target !== window && e.target.nodeType === 1) return;
  pillionFailed(e.error || e.message);
});
// A download of the module that failed outright leaves only a promise nobody waited on.
window.addEventListener('unhandledrejection', function (e) {
  if (!Module.pillionPage.loop) pillionFailed(e.reason);
});
// The game's main returned without starting its loop: it said why on its error stream.
Module.postRun = Module.postRun || [];
Module.postRun.push(function () {
  if (!Module.pillionPage.loop) pillionFailed('the game did not start', pillionLastError);
});

// ---- Tilt steering ----

/// The orientation sensor, listened to while the game has tilt steering on. Where the
/// browser asks the player first (a permission that only a tap may request), it is asked
/// when tilt steering comes on, which is right after the tap on its toggle, or else on the
/// next tap.
var pillionTilt = {
  on: false,
  listening: false,
  allowed: !(window.DeviceOrientationEvent && DeviceOrientationEvent.requestPermission),
  refused: false,
  asking: false,

  start: function () {
    this.on = true;
    if (this.allowed) this.listen(); else this.ask();
  },

  stop: function () {
    this.on = false;
    if (!this.listening) return;
    this.listening = false;
    window.removeEventListener('deviceorientation', pillionOrientation);
  },

  ask: function () {
    var tilt = this;
    if (tilt.asking || tilt.refused) return;
    tilt.asking = true;
    DeviceOrientationEvent.requestPermission().then(function (answer) {
      tilt.asking = false;
      if (answer === 'granted') {
        tilt.allowed = true;
        console.log('Pillion: tilt steering may read the orientation sensor');
        if (tilt.on) tilt.listen();
      } else {
        tilt.refused = true;
        console.warn('Pillion: tilt steering was not allowed; the steering buttons still work');
      }
    }, function () {
      // Not asked from a tap: the next one asks.
      tilt.asking = false;
      var again = function () {
        document.removeEventListener('touchend', again, true);
        document.removeEventListener('click', again, true);
        if (tilt.on && !tilt.allowed) tilt.ask();
      };
      document.addEventListener('touchend', again, true);
      document.addEventListener('click', again, true);
    });
  },

  listen: function () {
    if (this.listening) return;
    this.listening = true;
    window.addEventListener('deviceorientation', pillionOrientation);
  }
};

/// The angle the picture is turned from the device's natural orientation.
function pillionScreenAngle() {
  if (screen.orientation && typeof screen.orientation.angle === 'number') return screen.orientation.angle;
  if (typeof window.orientation === 'number') return window.orientation;
  return 0;
}

function pillionOrientation(e) {
  var page = Module.pillionPage;
  if (!page.loop || e.beta === null || e.gamma === null) return;
  Module._pillion_page_tilt(page.loop, e.beta, e.gamma, pillionScreenAngle());
}

// ---- Offline ----

/// The service worker (sw.js, beside the page) keeps this build's files for offline starts.
/// A new build is fetched in the background while the old one plays and waits; the next
/// start switches to it before the game begins, so no start ever mixes two builds' files.
/// Progress in IndexedDB is the page's own: the worker never touches it.
var pillionOffline = {
  // The build this page is, as the site was written (empty for a page outside a site).
  build: (function () {
    var m = document.querySelector('meta[name="pillion-build"]');
    return m && m.content !== 'unversioned' ? m.content : '';
  })(),
  usable: function () {
    return this.build && 'serviceWorker' in navigator && window.isSecureContext;
  },

  // Before the game starts: a newer build installed and waiting takes over, and the page
  // starts again with it.
  check: function () {
    if (!this.usable()) return;
    addRunDependency('pillion-update');
    var go = function () { removeRunDependency('pillion-update'); };
    navigator.serviceWorker.getRegistration().then(function (reg) {
      if (!reg || !reg.waiting || !navigator.serviceWorker.controller) return go();
      console.log('Pillion: starting the new version');
      navigator.serviceWorker.addEventListener('controllerchange', function () {
        location.reload();
      });
      reg.waiting.postMessage({ type: 'take-over' });
      // A worker that never takes over leaves this build playing.
      setTimeout(go, 5000);
    }, go);
  },

  // Once the game runs (its own downloads done): the worker is registered, or checked for a
  // newer build.
  register: function () {
    if (!this.usable()) return;
    var ready = function () {
      console.log(navigator.serviceWorker.controller
        ? 'Pillion: a new version is ready; it starts with the next load'
        : 'Pillion: ready to play offline');
    };
    // A worker found before the page got here (the browser looks as the page loads) may be
    // installing still, or installed and waiting already.
    var watch = function (worker) {
      if (!worker) return;
      if (worker.state === 'installed') return ready();
      worker.addEventListener('statechange', function () {
        if (worker.state === 'installed') ready();
      });
    };
    navigator.serviceWorker.register('sw.js', { scope: './' }).then(function (reg) {
      if (!reg) return;  // a browser that keeps no workers for this page
      if (reg.waiting) ready(); else watch(reg.installing);
      reg.addEventListener('updatefound', function () { watch(reg.installing); });
    }, function (err) {
      console.warn('Pillion: could not look for a new version: ' + err);
    });
  }
};

// One running game owns its save folder: a second tab on the same storage is refused.
function pillionClaimStorage(granted) {
  if (!navigator.locks || !navigator.locks.request) {
    console.warn('Pillion: this browser cannot tell whether the game is open elsewhere');
    granted();
    return;
  }
  navigator.locks.request('pillion-save-folder', { ifAvailable: true }, function (lock) {
    if (!lock) {
      console.error('Pillion: the game is already open in another tab or window of this ' +
                    'browser; this one will not start');
      Module.pillionPage.show('Pillion is already open in another tab.' +
                              '<small>Close it, then reload this page.</small>');
      return undefined;
    }
    granted();
    return new Promise(function () {});  // held for as long as this page lives
  });
}

// ---- Rides handed on as links: the ride file, deflated, in the address's fragment ----

/// A note over the game that leaves it playable, for a few seconds (or until replaced).
function pillionNotice(text) {
  console.log('Pillion: the player is told: ' + text);
  var n = document.getElementById('notice');
  if (!n) return;
  n.textContent = text;
  n.classList.add('shown');
  clearTimeout(pillionNotice.timer);
  pillionNotice.timer = setTimeout(function () { n.classList.remove('shown'); }, 12000);
}

var pillionRideLink = {
  prefix: '#ride=',
  // The level of the shared ride, offered to the player once its replay is over.
  offer: null,
  offered: false,

  /// Once the replay has given way to the game: a button to ride the level yourself (it
  /// starts only when the level is open).
  offerLevel: function () {
    var o = this.offer;
    var page = Module.pillionPage;
    if (!o || this.offered || !page.loop) return;
    this.offered = true;
    var n = document.getElementById('notice');
    if (!n) return;
    var names = { career: 'Career', stunt: 'Stunt', race: 'Race' };
    n.textContent = 'Ride ' + names[o.mode] + ' level ' + (o.level + 1) + ' yourself. ';
    var b = document.createElement('button');
    b.id = 'ride-offer';
    b.textContent = 'RIDE IT';
    b.style.pointerEvents = 'auto';
    b.style.marginLeft = '8px';
    b.addEventListener('click', function () {
      var op = 'Ride' + names[o.mode] + 'Level';
      var call = function (s) {
        var m = lengthBytesUTF8(s) + 1, p = _malloc(m);
        stringToUTF8(s, p, m);
        return p;
      };
      var type = call('RideKeeper'), name = call(op);
      Module._pillion_page_call(page.loop, type, name, o.level);
      _free(type);
      _free(name);
      n.classList.remove('shown');
      console.log('Pillion: the shared ride\'s level asked for: ' + o.mode + ' level ' + o.level);
    });
    n.appendChild(b);
    n.classList.add('shown');
    clearTimeout(pillionNotice.timer);
    pillionNotice.timer = setTimeout(function () { n.classList.remove('shown'); }, 20000);
    console.log('Pillion: the player is offered ' + o.mode + ' level ' + o.level);
  },
  // Where the shared ride is written for the game to play (`play --replay`).
  file: '/pillion-shared-ride.scn',

  encode: function (bytes) {
    var s = '';
    for (var i = 0; i < bytes.length; i++) s += String.fromCharCode(bytes[i]);
    return btoa(s).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  },
  decode: function (text) {
    if (!/^[A-Za-z0-9_-]+$/.test(text)) throw new Error('not a ride');
    var b = text.replace(/-/g, '+').replace(/_/g, '/');
    while (b.length % 4) b += '=';
    var s = atob(b);
    var out = new Uint8Array(s.length);
    for (var i = 0; i < s.length; i++) out[i] = s.charCodeAt(i);
    return out;
  },
  // zlib's deflate: its checksum makes a damaged link fail to inflate rather than play garbage.
  squeeze: function (text) {
    var stream = new Blob([text]).stream().pipeThrough(new CompressionStream('deflate'));
    return new Response(stream).arrayBuffer().then(function (b) { return new Uint8Array(b); });
  },
  unsqueeze: function (bytes) {
    var stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate'));
    return new Response(stream).text();
  },
  build: function () { return pillionOffline.build || 'local'; },

  /// The page's own address with the build this page is and the ride.
  make: function (ride) {
    var self = this;
    return this.squeeze(ride).then(function (bytes) {
      return location.origin + location.pathname + self.prefix +
             encodeURIComponent(self.build()) + '.' + self.encode(bytes);
    });
  },

  /// The ride a fragment holds: resolves to { ride } or { refused: what the player is told }.
  read: function (hash) {
    var self = this;
    var body = hash.slice(this.prefix.length);
    var dot = body.lastIndexOf('.');
    var build = dot > 0 ? decodeURIComponent(body.slice(0, dot)) : '';
    if (dot <= 0) return Promise.resolve({ refused: 'This ride link is damaged: it holds no ride.' });
    if (build !== this.build())
      return Promise.resolve({ refused: 'This ride was shared from another version of Pillion ' +
        '(' + build + '; this is ' + this.build() + '), so it cannot be replayed exactly.' });
    var bytes;
    try {
      bytes = this.decode(body.slice(dot + 1));
    } catch (e) {
      return Promise.resolve({ refused: 'This ride link is damaged: it holds no ride.' });
    }
    return this.unsqueeze(bytes).then(function (ride) {
      if (!/^# Pillion ride: /.test(ride) || ride.indexOf('\nstart ') < 0)
        return { refused: 'This ride link is damaged: what it holds is no ride.' };
      return { ride: ride };
    }, function () {
      return { refused: 'This ride link is damaged: part of it is missing or changed.' };
    });
  }
};

// `?scene=NAME` starts in another scene, as `pillion play --scene NAME` does on the desktop;
// `?ads=uncapped` shows every full-screen ad the rules ask for, as `--ads-uncapped` does.
(function () {
  var query = new URLSearchParams(location.search);
  var args = ['play'];
  var scene = query.get('scene');
  if (scene && /^[A-Za-z]{1,40}$/.test(scene)) args.push('--scene', scene);
  if (query.get('ads') === 'uncapped') args.push('--ads-uncapped');
  // A shared ride plays first (the file is written before the game starts, if it is sound).
  if (location.hash.indexOf(pillionRideLink.prefix) === 0) args.push('--replay', pillionRideLink.file);
  if (args.length > 1) Module.arguments = args;
})();

Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  pillionOffline.check();
  ENV.PILLION_DATA_DIR = pillionSaveFolder;
  FS.mkdir(pillionSaveFolder);
  FS.mount(IDBFS, {}, pillionSaveFolder);
  addRunDependency('pillion-storage');
  if (location.hash.indexOf(pillionRideLink.prefix) === 0) {
    addRunDependency('pillion-ride-link');
    pillionRideLink.read(location.hash).then(function (r) {
      if (r.ride) {
        FS.writeFile(pillionRideLink.file, r.ride);
        var what = /^# Pillion ride: ([a-z]+) level ([0-9]+)/.exec(r.ride);
        var mode = what ? what[1] : 'this';
        var level = what ? Number(what[2]) + 1 : 0;
        console.log('Pillion: a shared ride of ' + mode + ' level ' + (level - 1) + ' to play');
        pillionNotice('A ride shared with you: tap to skip it.');
        pillionRideLink.offer = { mode: mode, level: level - 1 };
      } else {
        console.error('Pillion: the shared ride is refused: ' + r.refused);
        pillionNotice(r.refused);
      }
      removeRunDependency('pillion-ride-link');
    });
  }
  pillionClaimStorage(function () {
    FS.syncfs(true, function (err) {
      if (err) console.error('Pillion: could not read progress from the browser: ' + err);
      removeRunDependency('pillion-storage');
    });
  });
});

document.addEventListener('visibilitychange', function () {
  var page = Module.pillionPage;
  if (!page.loop) return;
  var hidden = document.visibilityState === 'hidden';
  console.log(hidden ? 'Pillion: page hidden, the game goes to the background'
                     : 'Pillion: page shown, the game comes back to the foreground');
  Module._pillion_page_background(page.loop, hidden ? 1 : 0);
});

// A tap on a phone asks for full screen in landscape; a desktop mouse leaves the page be.
document.addEventListener('pointerup', function (e) {
  if (e.pointerType !== 'touch' || document.fullscreenElement) return;
  var root = document.documentElement;
  if (!root.requestFullscreen) return;
  root.requestFullscreen({ navigationUI: 'hide' }).then(function () {
    if (screen.orientation && screen.orientation.lock)
      return screen.orientation.lock('landscape').catch(function () {});
  }).catch(function () {});
}, true);

window.pillion = {
  /// What the screen shows: the scene, the ad on screen, the player's body, the tappable
  /// rectangles (`ui`) and everything the UI drew (`drawn`: texts as shown, icons, the
  /// guidance arrow's angle) in CSS pixels, and whether progress is on its way to storage.
  state: function () {
    var page = Module.pillionPage;
    if (!page.loop) return null;
    var s = JSON.parse(UTF8ToString(Module._pillion_page_state(page.loop)));
    var ratio = s.width / Math.max(1, Module.canvas.clientWidth);
    var toCss = function (r) {
      r.x /= ratio; r.y /= ratio; r.w /= ratio; r.h /= ratio;
    };
    s.ui.forEach(toCss);
    (s.drawn || []).forEach(toCss);
    s.saving = page.saving;
    s.saves = page.saves;
    s.ticks = page.ticks;
    s.pixelRatio = ratio;
    s.clockHeld = page.stepped;
    s.build = pillionOffline.build;
    s.tiltListening = pillionTilt.listening;
    return s;
  },
  /// From now on the world moves only by `advance`, never by the real clock, so what a test
  /// sees does not depend on how many animation frames the machine manages a second.
  holdClock: function () {
    Module.pillionPage.stepped = true;
  },
  /// With the clock held: runs `frames` world frames at the next animation frame; resolves
  /// to the state once they have run and been drawn.
  advance: function (frames) {
    var page = Module.pillionPage;
    page.stepped = true;
    page.steps += Math.max(0, frames | 0);
    return new Promise(function (ok) {
      page.waiting.push(function () { ok(window.pillion.state()); });
    });
  },
  /// An integer of the key-value store.
  read: function (key, fallback) {
    var page = Module.pillionPage;
    if (!page.loop) return null;
    var n = lengthBytesUTF8(key) + 1;
    var p = _malloc(n);
    stringToUTF8(key, p, n);
    var v = Module._pillion_page_read_int(page.loop, p, fallback | 0);
    _free(p);
    return v;
  }
};
