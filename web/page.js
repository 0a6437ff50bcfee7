// The page around the game (linked in front of the game's own JavaScript): the save folder
// in the browser's persistent storage, one tab of the game at a time, the page's
// visibility as the app's background and foreground, landscape full screen on a tap, and
// the test hook window.pillion.

var pillionSaveFolder = '/pillion';

Module.pillionPage = {
  loop: 0,        // the game's main loop, handed over when it starts
  saving: false,  // a copy of the save folder is on its way to storage
  saves: 0,       // copies stored so far

  ticks: 0,       // animation frames the game has run

  // One animation frame of the game begins; true while the last commit is still on its way
  // to storage (the frame then waits).
  tick: function () {
    if (this.saving) return true;
    this.ticks++;
    return false;
  },

  started: function (loop) {
    this.loop = loop;
    console.log('Pillion: started');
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

  ended: function () {
    this.show('Pillion has closed.<small>Reload the page to play again.</small>');
  },

  show: function (html) {
    var m = document.getElementById('message');
    if (!m) return;
    m.innerHTML = html;
    m.classList.add('shown');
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

// `?scene=NAME` starts in another scene, as `pillion play --scene NAME` does on the desktop;
// `?ads=uncapped` shows every full-screen ad the rules ask for, as `--ads-uncapped` does.
(function () {
  var query = new URLSearchParams(location.search);
  var args = ['play'];
  var scene = query.get('scene');
  if (scene && /^[A-Za-z]{1,40}$/.test(scene)) args.push('--scene', scene);
  if (query.get('ads') === 'uncapped') args.push('--ads-uncapped');
  if (args.length > 1) Module.arguments = args;
})();

Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  ENV.PILLION_DATA_DIR = pillionSaveFolder;
  FS.mkdir(pillionSaveFolder);
  FS.mount(IDBFS, {}, pillionSaveFolder);
  addRunDependency('pillion-storage');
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
    return s;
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
