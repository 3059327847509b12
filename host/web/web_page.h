// What the web host asks of its page: the functions of web_library.js, which hand each call to
// the page's own object (web_page.js). Declared here so the C++ side reads them as plain calls.
#pragma once

extern "C" {
// The caption into document.title and the #caption label.
void webSetCaption(const char* text);
// A start-up failure, in place of a desktop program's error box: the page shows it and logs it.
void webShowFatal(const char* caption, const char* text);
// The sound loop through Web Audio; the page keeps it muted until the first click or key.
void webPlaySoundLoop();
void webStopSoundLoop();
// The ?capture=SECONDS request: its time (0 without one) and the canvas size it asks for.
double webCaptureSeconds();
int webCaptureWidth();
int webCaptureHeight();
// Marks the held capture frame as ready: document.body.dataset.capture = "done".
void webCaptureDone();
}
