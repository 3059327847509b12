// The element's side of the web host, run before the program starts (emcc --pre-js), once for
// each <kestrune-effect> (kestrune-effect.js makes one module instance per element and hands it
// Module.kestruneHost: the element, its shadow root and canvas, its attributes and the data
// files' addresses). It fetches the data files, has the browser decode the JPEGs for the JPEG
// layer (textures/jpeg_browser.cpp reads Module.kestruneImages), plays the sound loop through
// Web Audio once a gesture allows (when the element has "sound"), and runs the element around
// the picture: the controls and their keys, the notices (loading, a lost context), the pause
// while the page is hidden or the element out of view. The project's own page is one such
// element with "page" set, which adds what belongs to a whole page: the caption in the tab's
// title, the keys anywhere on the page, full screen of the page, the service worker that keeps
// the site for offline starts, and the ?capture= request. The program calls it through
// web_library.js and is called through its exported kestrune* functions (web_main.cpp).
//
// A data file that cannot be fetched or decoded is simply absent: the program then takes its
// desktop fallbacks, the checkerboard texture or no sound. The first frame waits for the
// pictures only: the sound is fetched once the first frame is drawn, as it cannot play before a
// gesture anyway. Not here: the frames and the canvas size (web_main.cpp, web_window.cpp).
Module['kestrunePage'] = (function () {
  'use strict';

  var host = Module['kestruneHost'];

  // The build's names of the data files (web_data_files.js, run before this script).
  var imageFiles = Module['kestruneDataFiles'].pictures;
  var soundFile = Module['kestruneDataFiles'].sound;
  // Beyond the JPEG layer's bounds (textures/jpeg_file.h) the program shows the checkerboard
  // anyway; such files are not handed to the browser's decoder at all.
  var maxSide = 16384;
  var maxBytes = 256 * 1024 * 1024;
  // The controls fade after this long without a move, a tap or a key, as a video player's do.
  var controlsIdleMs = 3000;
  // The trace lines the page keeps, newest last.
  var traceLines = 50;
  // The hold reasons of web_host.h.
  var pausedByUser = 1;
  var pageHidden = 2;
  var outOfView = 8;

  var images = {};
  Module['kestruneImages'] = images;
  var element = function (id) {
    return host.root.getElementById(id);
  };

  // Every listener the element adds outside itself, taken off again when it is removed, so that
  // nothing keeps the instance alive.
  var listeners = [];
  function listen(target, type, handler, capture) {
    target.addEventListener(type, handler, !!capture);
    listeners.push([target, type, handler, !!capture]);
  }
  function unlisten(target, type, handler, capture) {
    target.removeEventListener(type, handler, !!capture);
    listeners = listeners.filter(function (entry) {
      return !(entry[0] === target && entry[1] === type && entry[2] === handler);
    });
  }

  // --- Data files ---

  function fetchBytes(name) {
    return fetch(host.files[name] || name).then(function (response) {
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

  // The pictures, fetched as soon as this script runs (the page preloads them beside the
  // program), decoded while the program compiles. Resolves when all are in or given up.
  function loadImages() {
    return Promise.all(imageFiles.map(function (name) {
      return fetchBytes(name).then(function (buffer) {
        return buffer ? decodeImage(name, buffer) : undefined;
      });
    }));
  }

  // --- Sound: one AudioContext, made on the first gesture ---

  var sound = {
    fetched: false, // the WAV was asked for
    bytes: null,    // the WAV file, until it is decoded
    context: null,
    buffer: null,
    source: null,
    wanted: false,  // what the program asked for last: play or stop
    allowed: !!host.sound // the element has "sound"
  };

  function startSource() {
    if (!sound.allowed || !sound.wanted || sound.source || !sound.buffer) {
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
    if (!bytes || !sound.context) {
      return;
    }
    sound.bytes = null;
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

  // The WAV, once; decoded as soon as there is a context for it. Resolves when it is in or
  // given up.
  function fetchSound() {
    if (sound.fetched) {
      return Promise.resolve();
    }
    sound.fetched = true;
    return fetchBytes(soundFile).then(function (buffer) {
      sound.bytes = buffer;
      decodeSound();
    });
  }

  // The audio runs only while the picture does: a paused or hidden page is silent, and takes
  // up where it was when it runs again.
  function followHold() {
    var context = sound.context;
    if (!context || context.state === 'closed') {
      return;
    }
    if (state.paused || state.hidden || state.outOfView) {
      if (context.state !== 'suspended') {
        context.suspend().catch(function () {});
      }
    } else if (context.state !== 'running') {
      context.resume().catch(function () {});
    }
  }

  var unlockEvent = null;

  function onGesture(event) {
    // Escape, for one, is no gesture that lets a page start audio.
    if (navigator.userActivation && !navigator.userActivation.isActive) {
      return;
    }
    unlisten(window, 'click', onGesture, true);
    unlisten(window, 'keydown', onGesture, true);
    unlockEvent = event;
    element('sound-hint').hidden = true;
    var AudioContextType = window.AudioContext || window.webkitAudioContext;
    if (!AudioContextType) {
      return;
    }
    try {
      sound.context = new AudioContextType();
    } catch (error) {
      return;
    }
    followHold();
    fetchSound(); // a gesture before the first frame need not wait for it
    decodeSound();
  }

  // --- The program's calls, once it runs ---

  var state = {
    running: false, // the first frame is drawn: the controls and keys reach the program
    started: false, // the program's loop runs: the holds reach it
    paused: false,
    hidden: false,
    outOfView: false,
    floorOpaque: false,
    stopped: false
  };

  function callProgram(name) {
    var exported = Module['_' + name];
    return !state.stopped && typeof exported === 'function' ?
      exported.apply(null, Array.prototype.slice.call(arguments, 1)) : undefined;
  }

  function call(name) {
    return state.running ? callProgram.apply(null, arguments) : undefined;
  }

  // Before the loop runs the holds are only noted: the loop starts with them (startHeld).
  function hold(reason, on) {
    if (state.started) {
      callProgram('kestruneHold', reason, on ? 1 : 0);
    }
    followHold();
  }

  // The pause control, Space, or the element's "paused"; FROM_ELEMENT when the attribute
  // changed, which then need not be set again.
  function setPaused(paused, fromElement) {
    if (state.paused === paused) {
      return;
    }
    state.paused = paused;
    hold(pausedByUser, paused);
    if (!fromElement) {
      host.reflect('paused', paused);
    }
    if (state.running) {
      showControls();
    }
  }

  function toggleSound() {
    call('kestruneToggleSound');
    showControls();
  }

  function toggleFloor(fromElement) {
    var opaque = call('kestruneToggleFloor');
    if (opaque !== undefined) {
      state.floorOpaque = opaque === 1;
      if (fromElement !== true) {
        host.reflect('floor', state.floorOpaque ? 'opaque' : null);
      }
    }
    showControls();
  }

  // The element's "floor" attribute: the floor as it asks, once the program runs.
  var floorWanted = !!host.floorOpaque;
  function followFloor() {
    if (state.running && state.floorOpaque !== floorWanted) {
      toggleFloor(true);
    }
  }

  function fullscreenElement() {
    return document.fullscreenElement || document.webkitFullscreenElement || null;
  }

  function toggleFullscreen() {
    var root = host.page ? document.documentElement : host.element;
    var done = fullscreenElement() ?
      (document.exitFullscreen || document.webkitExitFullscreen).call(document) :
      (root.requestFullscreen || root.webkitRequestFullscreen).call(root);
    if (done && typeof done.catch === 'function') {
      done.catch(function () {}); // refused (no gesture, or a frame without the permission)
    }
  }

  // --- The controls: sound, floor, fullscreen, pause; fading while nothing moves ---

  var idleTimer = 0;

  // Each control's name and state as its label and aria-pressed show them.
  function showState() {
    var soundButton = element('control-sound');
    if (!soundButton) {
      return;
    }
    soundButton.hidden = !sound.allowed;
    soundButton.setAttribute('aria-pressed', String(sound.wanted));
    soundButton.querySelector('.label').textContent = sound.wanted ? 'Sound on' : 'Sound off';
    var floorButton = element('control-floor');
    floorButton.setAttribute('aria-pressed', String(state.floorOpaque));
    floorButton.querySelector('.label').textContent =
      state.floorOpaque ? 'Floor opaque' : 'Floor mirror';
    var fullButton = element('control-fullscreen');
    var full = fullscreenElement() !== null;
    fullButton.setAttribute('aria-pressed', String(full));
    fullButton.querySelector('.label').textContent = full ? 'Exit full screen' : 'Full screen';
    var pauseButton = element('control-pause');
    pauseButton.setAttribute('aria-label', state.paused ? 'Play' : 'Pause');
    pauseButton.querySelector('.label').textContent = state.paused ? 'Play' : 'Pause';
    pauseButton.classList.toggle('paused', state.paused);
  }

  function showControls() {
    if (state.stopped) {
      return;
    }
    host.element.classList.remove('idle');
    showState();
    window.clearTimeout(idleTimer);
    idleTimer = window.setTimeout(fadeControls, controlsIdleMs);
  }

  // A paused picture keeps its controls, as does one whose controls have the keyboard's focus
  // (a control tapped or clicked keeps a focus that shows no ring; that one does not count).
  function fadeControls() {
    var controls = element('controls');
    var keyboardFocus = false;
    try {
      keyboardFocus = !!controls && controls.querySelector(':focus-visible') !== null;
    } catch (error) {
      keyboardFocus = !!controls && controls.contains(host.root.activeElement);
    }
    if (state.paused || keyboardFocus) {
      idleTimer = window.setTimeout(fadeControls, controlsIdleMs);
      return;
    }
    host.element.classList.add('idle');
  }

  function prepareControls() {
    var controls = element('controls');
    if (!controls) {
      return;
    }
    var onPress = function (id, action) {
      element(id).addEventListener('click', function (event) {
        action(event);
        // A control pressed by a tap or a click lets go of the focus, so that Space goes on
        // pausing; pressed from the keyboard (no clicks counted) it keeps it.
        if (event.detail > 0) {
          event.currentTarget.blur();
        }
      });
    };
    onPress('control-sound', function (event) {
      // The tap that unlocks the audio already gives the wanted sound; it does not also
      // turn it off.
      if (event === unlockEvent && sound.wanted) {
        showControls();
        return;
      }
      toggleSound();
    });
    onPress('control-floor', toggleFloor);
    onPress('control-fullscreen', toggleFullscreen);
    onPress('control-pause', function () {
      setPaused(!state.paused);
    });
    var fullscreenable = document.fullscreenEnabled || document.webkitFullscreenEnabled;
    element('control-fullscreen').hidden = !fullscreenable;
    listen(document, 'fullscreenchange', showState);
    listen(document, 'webkitfullscreenchange', showState);
    // On the page, anywhere; in an element, over the element.
    var moves = host.page ? window : host.element;
    ['pointermove', 'pointerdown', 'focusin'].forEach(function (type) {
      listen(moves, type, showControls, true);
    });
    controls.hidden = false;
    showControls();
  }

  // Keys by their layout's meaning, as on the desktop: case does not matter. S and T count
  // auto-repeats as presses, as the desktop does; F and Space do not. With Ctrl, Alt or Meta
  // held a key is left to the browser's own shortcuts, and Space or Enter on a focused control
  // presses that control.
  function onKeyDown(event) {
    if (event.ctrlKey || event.altKey || event.metaKey) {
      return;
    }
    showControls();
    var key = event.key;
    // The element's own controls are in its shadow root: the event's first target is the one.
    var target = event.composedPath ? event.composedPath()[0] : event.target;
    var onControl = !!target && target.tagName === 'BUTTON';
    if (key === 's' || key === 'S') {
      toggleSound();
    } else if (key === 't' || key === 'T') {
      toggleFloor();
    } else if ((key === 'f' || key === 'F') && !event.repeat) {
      toggleFullscreen();
    } else if (key === ' ' && !onControl) {
      if (!event.repeat) {
        setPaused(!state.paused);
      }
    } else {
      return;
    }
    event.preventDefault();
  }

  // --- Hidden means paused ---

  function onVisibilityChange() {
    state.hidden = document.visibilityState === 'hidden';
    hold(pageHidden, state.hidden);
  }

  // --- Notices: one line at a time under the caption ---

  function notice(text) {
    var line = element('notice');
    if (line) {
      line.textContent = text || '';
      line.hidden = !text;
    }
  }

  // --- Offline: the service worker keeps the site after one visit ---

  function registerServiceWorker() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) {
      return;
    }
    navigator.serviceWorker.register('service-worker.js').catch(function (error) {
      console.warn('kestrune: no offline copy: ' + error.message);
    });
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
    if (size === 'window') { // the canvas follows the page, as it does live
      capture.width = 0;
      capture.height = 0;
    } else if (match && Number(match[1]) > 0 && Number(match[2]) > 0) {
      capture.width = Number(match[1]);
      capture.height = Number(match[2]);
    } else if (size !== null) {
      console.warn('kestrune: size=' + size + ' is no WxH size (nor "window"); the capture is 640x480');
    }
    return capture;
  }

  var capture = host.page ? readCapture() : null;
  var hintForTouch = (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) ||
    navigator.maxTouchPoints > 0;
  var reducedMotion = !!window.matchMedia &&
    window.matchMedia('(prefers-reduced-motion: reduce)').matches;

  var imagesLoaded = loadImages();

  // The gesture that may start the audio, watched while the element has "sound" and none came.
  function watchGesture() {
    element('sound-hint').textContent = hintForTouch ? 'tap for sound' : 'click for sound';
    element('sound-hint').hidden = sound.context !== null;
    if (sound.context === null) {
      listen(window, 'click', onGesture, true);
      listen(window, 'keydown', onGesture, true);
    }
  }

  function preparePage() {
    element('caption').hidden = !host.page;
    element('sound-hint').hidden = true;
    if (sound.allowed) {
      watchGesture();
    }
    // The page's keys work anywhere on it; an element's while the focus is inside it.
    listen(host.page ? window : host.element, 'keydown', onKeyDown);
    listen(document, 'visibilitychange', onVisibilityChange);
    state.paused = reducedMotion || !!host.paused;
    state.hidden = document.visibilityState === 'hidden';
    if (capture) {
      // The canvas at its capture size in CSS pixels, whatever the window; the labels below it.
      document.body.classList.add('capture');
      host.element.classList.add('capture');
      var canvas = element('canvas');
      if (canvas && capture.width > 0) {
        canvas.style.width = capture.width + 'px';
        canvas.style.height = capture.height + 'px';
      }
    }
  }

  Module['preRun'] = [function () {
    preparePage();
    addRunDependency('kestrune-data');
    var started = function () {
      removeRunDependency('kestrune-data');
    };
    imagesLoaded.then(started, started);
  }];
  // main has returned into the browser's animation frames: the holds go to the program now.
  Module['postRun'] = [function () {
    state.started = true;
  }];

  var trace = [];

  return {
    capture: capture,
    trace: function (text) {
      trace.push(text.replace(/\n$/, ''));
      if (trace.length > traceLines) {
        trace.shift();
      }
    },
    traceLines: trace,
    canvas: host.canvas,
    setCaption: function (text) {
      if (!host.page) {
        return; // someone else's page keeps its title, and the caption is the page's alone
      }
      document.title = text;
      var label = element('caption');
      if (label) {
        label.textContent = text;
      }
    },
    showFatal: function (caption, text) {
      // The tab names the project and the failure, not the box's caption alone.
      if (host.page) {
        document.title = 'Kestrune: ' + caption + ': ' + text;
      }
      element('sound-hint').hidden = true;
      notice('');
      var box = element('fatal');
      if (box) {
        box.textContent = caption + ': ' + text;
        box.hidden = false;
      }
      console.error('kestrune: ' + text);
      host.fatal(caption + ': ' + text);
    },
    playSoundLoop: function () {
      sound.wanted = true;
      if (sound.context) {
        stopSource();
        startSource();
      }
      showState();
    },
    stopSoundLoop: function () {
      sound.wanted = false;
      if (sound.context) {
        stopSource();
      }
      showState();
    },
    firstFrame: function () {
      state.running = true;
      notice('');
      followFloor();
      if (!capture && host.controls) {
        prepareControls();
      }
      // What the first frame did not need, now: the sound, then the page's offline copy, so
      // that neither takes the network from the first frame's files.
      var fetched = sound.allowed ? fetchSound() : Promise.resolve();
      if (host.page) {
        fetched.then(registerServiceWorker);
      }
      host.firstFrame();
    },
    contextLost: function (lost) {
      notice(lost ? 'The graphics context was lost; the picture comes back when the browser ' +
        'restores it.' : '');
    },
    startHeld: function () {
      return (state.paused ? pausedByUser : 0) | (state.hidden ? pageHidden : 0) |
        (state.outOfView ? outOfView : 0);
    },
    captureDone: function () {
      document.body.dataset.capture = 'done';
    },

    // --- The element's calls ---
    setPaused: function (paused) {
      setPaused(paused, true);
    },
    setFloorOpaque: function (opaque) {
      floorWanted = opaque;
      followFloor();
    },
    setSoundAllowed: function (allowed) {
      if (sound.allowed === allowed) {
        return;
      }
      sound.allowed = allowed;
      if (allowed) {
        watchGesture();
        if (state.running) {
          fetchSound();
        }
        startSource();
      } else {
        stopSource();
      }
      showState();
    },
    setOutOfView: function (out) {
      if (state.outOfView !== out) {
        state.outOfView = out;
        hold(outOfView, out);
      }
    },
    fit: function () {
      if (state.started) {
        callProgram('kestruneFit');
      }
    },
    // The element is removed: the loop ends, the audio closes, every listener goes.
    stop: function () {
      if (state.started) {
        callProgram('kestruneStop');
      }
      state.stopped = true;
      state.running = false;
      window.clearTimeout(idleTimer);
      listeners.forEach(function (entry) {
        entry[0].removeEventListener(entry[1], entry[2], entry[3]);
      });
      listeners = [];
      stopSource();
      if (sound.context && sound.context.state !== 'closed') {
        sound.context.close().catch(function () {});
      }
      sound.context = null;
      sound.buffer = null;
    }
  };
})();
