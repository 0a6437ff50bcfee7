// JavaScript helpers linked into the game. SDL built from its own sources calls Emscripten
// library functions that only Emscripten's bundled SDL would otherwise pull in.
mergeInto(LibraryManager.library, {
  pillion_link_sdl_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  pillion_link_sdl_helpers: function () {},
});
