// What the web host asks of its page: the functions of web_library.js, which hand each call to
// the page's own object (web_page.js). Declared here so the C++ side reads them as plain calls.
#pragma once

extern "C" {
// Points the "#canvas" target of Emscripten's HTML5 calls at this instance's canvas.
void webBindCanvas();
// The caption into document.title and the #caption label.
void webSetCaption(const char* text);
// A start-up failure, in place of a desktop program's error box: the page shows it, names it in
// the tab's title and logs it.
void webShowFatal(const char* caption, const char* text);
// The sound loop through Web Audio; the page keeps it muted until the first tap, click or key.
void webPlaySoundLoop();
void webStopSoundLoop();
// A finished trace line, which the page keeps (its last lines) instead of logging it.
void webTrace(const char* text);
// The first frame is drawn: the loading line goes, and the page fetches what can wait.
void webFirstFrame();
// The WebGL context was lost (1) or given back (0): the page says so while it is gone.
void webContextLost(int lost);
// The hold reasons the loop starts with (web_host.h): paused under reduced motion, hidden in a
// background tab.
int webStartHeld();
// The ?capture=SECONDS request: its time (0 without one) and the canvas size it asks for (0
// when the canvas follows the page).
double webCaptureSeconds();
int webCaptureWidth();
int webCaptureHeight();
// Marks the held capture frame as ready: document.body.dataset.capture = "done".
void webCaptureDone();
}
