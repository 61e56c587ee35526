// The JavaScript helpers of emscripten's own that SDL's JavaScript calls:
// pulled into the build through this one function (apps/web/main.cpp).
mergeInto(LibraryManager.library, {
  salon_web_keep_helpers__deps: ["$autoResumeAudioContext", "$dynCall"],
  salon_web_keep_helpers: function () {},
});
