// The page's side of the web host, run before the program starts (emcc --pre-js): it fetches the
// four data files beside the page, has the browser decode the JPEGs for the JPEG layer
// (textures/jpeg_browser.cpp reads Module.kestruneImages), keeps the sound file for Web Audio,
// reads the ?capture= request, and keeps the page muted with its "click for sound" hint until
// the first click or key. The program calls it through web_library.js.
//
// A data file that cannot be fetched or decoded is simply absent: the program then takes its
// desktop fallbacks, the checkerboard texture or no sound. Not here: the frames, the keys and
// the canvas size (web_main.cpp).
Module['kestrunePage'] = (function () {
  'use strict';

  // The build's names of the data files (web_data_files.js, run before this script).
  var imageFiles = Module['kestruneDataFiles'].pictures;
  var soundFile = Module['kestruneDataFiles'].sound;
  // Beyond the JPEG layer's bounds (textures/jpeg_file.h) the program shows the checkerboard
  // anyway; such files are not handed to the browser's decoder at all.
  var maxSide = 16384;
  var maxBytes = 256 * 1024 * 1024;

  var images = {};
  Module['kestruneImages'] = images;

  // --- Data files ---

  function fetchBytes(name) {
    return fetch(name).then(function (response) {
      return response.ok ? response.arrayBuffer() : null;
    }).catch(function () {
      return null;
    });
  }

  // The first start-of-frame header of a JPEG file: its size and number of components, or null
  // when the bytes are not a JPEG stream with one.
  function jpegFrame(bytes) {
    if (bytes.length < 4 || bytes[0] !== 0xFF || bytes[1] !== 0xD8) {
      return null;
    }
    var at = 2;
    while (at + 4 <= bytes.length) {
      if (bytes[at] !== 0xFF) {
        return null;
      }
      var marker = bytes[at + 1];
      if (marker === 0xFF) { // a fill byte
        at += 1;
        continue;
      }
      if (marker === 0x01 || (marker >= 0xD0 && marker <= 0xD7)) { // no length follows
        at += 2;
        continue;
      }
      if (marker === 0xD9 || marker === 0xDA) { // the end, or the scan, before any frame
        return null;
      }
      var length = (bytes[at + 2] << 8) | bytes[at + 3];
      var isFrame = marker >= 0xC0 && marker <= 0xCF && marker !== 0xC4 && marker !== 0xC8 &&
        marker !== 0xCC;
      if (isFrame) {
        if (at + 10 > bytes.length) {
          return null;
        }
        return {
          height: (bytes[at + 5] << 8) | bytes[at + 6],
          width: (bytes[at + 7] << 8) | bytes[at + 8],
          components: bytes[at + 9]
        };
      }
      if (length < 2) {
        return null;
      }
      at += 2 + length;
    }
    return null;
  }

  // Decodes a JPEG file into RGBA pixels exactly as stored: no colour-space conversion and no
  // premultiplied alpha. Grey and colour images are taken; four-component (CMYK) ones are not,
  // as the desktop's decoders refuse them too.
  function decodeImage(name, buffer) {
    var frame = jpegFrame(new Uint8Array(buffer));
    if (!frame || (frame.components !== 1 && frame.components !== 3) || frame.width <= 0 ||
        frame.height <= 0 || frame.width > maxSide || frame.height > maxSide ||
        frame.width * frame.height * 3 > maxBytes || typeof createImageBitmap !== 'function') {
      return Promise.resolve();
    }
    var blob = new Blob([buffer], { type: 'image/jpeg' });
    return createImageBitmap(blob, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' })
      .then(function (bitmap) {
        var canvas = document.createElement('canvas');
        canvas.width = bitmap.width;
        canvas.height = bitmap.height;
        var context = canvas.getContext('2d', { willReadFrequently: true });
        context.drawImage(bitmap, 0, 0);
        var pixels = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
        images[name] = { width: bitmap.width, height: bitmap.height, rgba: pixels };
        bitmap.close();
      }).catch(function () {
        // Undecodable: no entry, so the texture shows the checkerboard.
      });
  }

  function loadData() {
    addRunDependency('kestrune-data');
    var loads = imageFiles.map(function (name) {
      return fetchBytes(name).then(function (buffer) {
        return buffer ? decodeImage(name, buffer) : undefined;
      });
    });
    loads.push(fetchBytes(soundFile).then(function (buffer) {
      sound.bytes = buffer;
    }));
    var started = function () {
      removeRunDependency('kestrune-data');
    };
    Promise.all(loads).then(started, started);
  }

  // --- Sound: one AudioContext, made on the first gesture ---

  var sound = {
    bytes: null,    // the WAV file, until it is decoded
    context: null,
    buffer: null,
    source: null,
    wanted: false   // what the program asked for last: play or stop
  };

  function startSource() {
    if (!sound.wanted || sound.source || !sound.buffer) {
      return;
    }
    var source = sound.context.createBufferSource();
    source.buffer = sound.buffer;
    source.loop = true;
    source.connect(sound.context.destination);
    source.start(0, 0);
    sound.source = source;
  }

  function stopSource() {
    if (!sound.source) {
      return;
    }
    sound.source.stop();
    sound.source.disconnect();
    sound.source = null;
  }

  function decodeSound() {
    var bytes = sound.bytes;
    sound.bytes = null;
    if (!bytes) {
      return;
    }
    var decoded = function (buffer) {
      sound.buffer = buffer;
      startSource();
    };
    var failed = function () {
      // Undecodable: the page stays silent.
    };
    var promise = sound.context.decodeAudioData(bytes, decoded, failed);
    if (promise && typeof promise.catch === 'function') {
      promise.catch(failed); // the callbacks have it; the promise must not report it again
    }
  }

  var hint = null;

  function onGesture() {
    // Escape, for one, is no gesture that lets a page start audio.
    if (navigator.userActivation && !navigator.userActivation.isActive) {
      return;
    }
    window.removeEventListener('click', onGesture, true);
    window.removeEventListener('keydown', onGesture, true);
    if (hint) {
      hint.hidden = true;
    }
    var AudioContextType = window.AudioContext || window.webkitAudioContext;
    if (!AudioContextType) {
      return;
    }
    try {
      sound.context = new AudioContextType();
    } catch (error) {
      return;
    }
    if (sound.context.state === 'suspended') {
      sound.context.resume().catch(function () {});
    }
    decodeSound();
  }

  // --- ?capture=SECONDS and size=WxH ---

  function readCapture() {
    var query = new URLSearchParams(window.location.search);
    var asked = query.get('capture');
    if (asked === null) {
      return null;
    }
    var seconds = /^(\d+(\.\d*)?|\.\d+)$/.test(asked) ? Number(asked) : NaN;
    if (!(seconds > 0) || !isFinite(seconds)) {
      console.warn('kestrune: capture=' + asked + ' is no time in seconds; the page runs live');
      return null;
    }
    var capture = { seconds: seconds, width: 640, height: 480 };
    var size = query.get('size');
    var match = size === null ? null : /^(\d{1,4})x(\d{1,4})$/.exec(size);
    if (match && Number(match[1]) > 0 && Number(match[2]) > 0) {
      capture.width = Number(match[1]);
      capture.height = Number(match[2]);
    } else if (size !== null) {
      console.warn('kestrune: size=' + size + ' is no WxH size; the capture is 640x480');
    }
    return capture;
  }

  var capture = readCapture();

  function preparePage() {
    hint = document.getElementById('sound-hint');
    window.addEventListener('click', onGesture, true);
    window.addEventListener('keydown', onGesture, true);
    if (capture) {
      // The canvas at its capture size in CSS pixels, whatever the window; the labels below it.
      document.body.classList.add('capture');
      var canvas = document.getElementById('canvas');
      if (canvas) {
        canvas.style.width = capture.width + 'px';
        canvas.style.height = capture.height + 'px';
      }
    }
  }

  Module['preRun'] = [function () {
    preparePage();
    loadData();
  }];

  return {
    capture: capture,
    setCaption: function (text) {
      document.title = text;
      var label = document.getElementById('caption');
      if (label) {
        label.textContent = text;
      }
    },
    showFatal: function (caption, text) {
      document.title = caption;
      if (hint) {
        hint.hidden = true;
      }
      var box = document.getElementById('fatal');
      if (box) {
        box.textContent = caption + ': ' + text;
        box.hidden = false;
      }
      console.error('kestrune: ' + text);
    },
    playSoundLoop: function () {
      sound.wanted = true;
      if (sound.context) {
        stopSource();
        startSource();
      }
    },
    stopSoundLoop: function () {
      sound.wanted = false;
      if (sound.context) {
        stopSource();
      }
    },
    captureDone: function () {
      document.body.dataset.capture = 'done';
    }
  };
})();
