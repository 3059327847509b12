// The C functions of host/web/web_page.h (emcc --js-library): each hands its call to the page's
// object that web_page.js makes, so the page's logic stays in one place.
mergeInto(LibraryManager.library, {
  webBindCanvas__deps: ['$specialHTMLTargets'],
  webBindCanvas: function () {
    specialHTMLTargets['#canvas'] = Module['kestrunePage'].canvas;
  },
  webSetCaption: function (text) {
    Module['kestrunePage'].setCaption(UTF8ToString(text));
  },
  webShowFatal: function (caption, text) {
    Module['kestrunePage'].showFatal(UTF8ToString(caption), UTF8ToString(text));
  },
  webPlaySoundLoop: function () {
    Module['kestrunePage'].playSoundLoop();
  },
  webStopSoundLoop: function () {
    Module['kestrunePage'].stopSoundLoop();
  },
  webTrace: function (text) {
    Module['kestrunePage'].trace(UTF8ToString(text));
  },
  webFirstFrame: function () {
    Module['kestrunePage'].firstFrame();
  },
  webContextLost: function (lost) {
    Module['kestrunePage'].contextLost(lost !== 0);
  },
  webStartHeld: function () {
    return Module['kestrunePage'].startHeld();
  },
  webCaptureSeconds: function () {
    var capture = Module['kestrunePage'].capture;
    return capture ? capture.seconds : 0;
  },
  webCaptureWidth: function () {
    var capture = Module['kestrunePage'].capture;
    return capture ? capture.width : 0;
  },
  webCaptureHeight: function () {
    var capture = Module['kestrunePage'].capture;
    return capture ? capture.height : 0;
  },
  webCaptureDone: function () {
    Module['kestrunePage'].captureDone();
  }
});
