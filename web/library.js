// JavaScript that SDL's sound for the browser calls but does not ask for by
// itself: the build includes it through this function, which main calls once.
mergeInto(LibraryManager.library, {
  voltrane_sdl_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  voltrane_sdl_helpers: function () {},
});
