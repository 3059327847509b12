// <kestrune-effect>: the effect as an element of any page. Importing this module defines it.
//
//   <script type="module" src="kestrune-effect.js"></script>
//   <kestrune-effect style="width: 480px; height: 270px"></kestrune-effect>
//
// The element is a block of the size its CSS gives (4:3 when only its width is given); its
// canvas's drawing buffer follows that size times devicePixelRatio, and the picture keeps the
// scene's proportions (shapes narrower than 4:3 show more floor and sky). Attributes:
//   paused          the clock stops and nothing is drawn
//   floor="opaque"  the floor without its reflection (the T key's)
//   sound           the looping hum, from the first tap, click or key on the page on
//   controls        the on-screen buttons: sound, floor, full screen, pause
// It draws nothing while scrolled out of view or in a hidden tab, its clock paused meanwhile.
// Events: "ready" once the first frame is drawn; "error", a CustomEvent whose detail.message
// says what failed (no WebGL 2, the program not to be had), also shown in the element.
//
// Each element runs an instance of its own of the program (kestrune.js and kestrune.wasm), with
// its own WebGL 2 context; removed, it stops and gives the context back. The program and the
// data files are found beside this module (import.meta.url), so it works from node_modules
// through a bundler and from any folder of a site. The attribute "page" is the project's own
// page's: the caption in the tab's title, the keys anywhere on the page, full screen of the
// whole page, the offline copy and the ?capture= request.
import createKestrune from './kestrune.js';

// The data files' addresses beside this module, each written out as new URL('./NAME',
// import.meta.url) so that bundlers see every file and copy it beside their output. The build
// fills the table in from cmake/DataFiles.cmake (host/web/CMakeLists.txt).
const dataFiles = {
  // (the data files)
};

const label = 'An electric arc flickering between two metal horns over a reflective floor, ' +
  'with sparks spraying and sliding';

// The hold reason of the program's own (web_host.h) that the element alone sets.
const style = `
:host { display: block; position: relative; overflow: hidden; aspect-ratio: 4 / 3;
  background: #000; color: #c8c8d0; font: 12px/1.5 system-ui, sans-serif; }
:host([hidden]) { display: none; }
canvas { display: block; width: 100%; height: 100%; outline: none; touch-action: manipulation; }
#labels { position: absolute; top: 8px; left: 8px; pointer-events: none; }
#labels p, #labels div { margin: 0 0 4px; padding: 1px 6px; width: max-content;
  max-width: calc(100% - 32px); background: rgba(0, 0, 0, 0.55); border-radius: 3px; }
#caption { white-space: pre; }
#sound-hint { color: #e8e8f0; }
#notice { color: #e8e8f0; white-space: normal; }
#fatal { color: #ff8080; max-width: 40em; }
/* The controls (and the page's about line), along the foot, fading like a video player's. */
#chrome { position: absolute; right: 0; bottom: 0; display: flex; flex-direction: column;
  align-items: flex-end; gap: 6px; padding: 8px; transition: opacity 0.4s ease;
  pointer-events: none; }
:host([page]) #chrome { padding-right: max(8px, env(safe-area-inset-right));
  padding-bottom: max(8px, env(safe-area-inset-bottom)); }
#controls { display: flex; gap: 6px; pointer-events: auto; }
#controls button { display: flex; flex-direction: column; align-items: center;
  justify-content: center; min-width: 56px; min-height: 48px; padding: 4px 8px;
  color: #e8e8f0; background: rgba(0, 0, 0, 0.6); border: 1px solid rgba(200, 200, 220, 0.35);
  border-radius: 6px; font: inherit; cursor: pointer; touch-action: manipulation; }
#controls button[aria-pressed="true"] { border-color: rgba(190, 140, 255, 0.9); }
#controls button:focus-visible { outline: 2px solid #be8cff; outline-offset: 2px; }
#controls .glyph { width: 18px; height: 18px; fill: currentColor; }
#controls [aria-pressed="false"] .on, #control-pause .play { display: none; }
#control-pause.paused .play { display: inline; }
#control-pause.paused .pause { display: none; }
#controls .label { font-size: 11px; white-space: nowrap; }
:host(.idle) #chrome { opacity: 0; }
:host(.idle) #chrome * { pointer-events: none; }
:host(.idle) canvas { cursor: none; }
/* A capture shows the canvas alone at its own size; the labels go below it. */
:host(.capture) { overflow: visible; aspect-ratio: auto; }
:host(.capture) #labels { position: static; padding: 8px; }
:host(.capture) #chrome { display: none; }
[hidden] { display: none !important; }
`;

const markup = `
<canvas id="canvas" oncontextmenu="return false"></canvas>
<div id="labels">
  <div id="caption" hidden>Kestrune</div>
  <p id="sound-hint" hidden>click for sound</p>
  <p id="notice" role="status">Loading…</p>
  <p id="fatal" role="alert" hidden></p>
</div>
<div id="chrome">
  <slot name="about"></slot>
  <div id="controls" role="toolbar" aria-label="Controls" hidden>
    <button type="button" id="control-sound" aria-label="Sound" aria-pressed="true"
      title="Sound (S)"><svg class="glyph" viewBox="0 0 16 16" aria-hidden="true"><path
      d="M2 6h3l4-3v10l-4-3H2z"/><path class="on" d="M11 5.5q2 2.5 0 5M12.5 4q3.5 4 0 8"
      fill="none" stroke="currentColor" stroke-width="1.3"/></svg><span
      class="label">Sound on</span></button>
    <button type="button" id="control-floor" aria-label="Opaque floor" aria-pressed="false"
      title="Opaque floor (T)"><svg class="glyph" viewBox="0 0 16 16" aria-hidden="true"><path
      d="M1 13 4 7h8l3 6z" fill="none" stroke="currentColor" stroke-width="1.3"/><path
      class="on" d="M1 13 4 7h8l3 6z"/></svg><span class="label">Floor mirror</span></button>
    <button type="button" id="control-fullscreen" aria-label="Full screen" aria-pressed="false"
      title="Full screen (F)"><svg class="glyph" viewBox="0 0 16 16" aria-hidden="true"><path
      d="M2 6V2h4M10 2h4v4M14 10v4h-4M6 14H2v-4" fill="none" stroke="currentColor"
      stroke-width="1.6"/></svg><span class="label">Full screen</span></button>
    <button type="button" id="control-pause" aria-label="Pause" title="Pause or play (Space)"><svg
      class="glyph" viewBox="0 0 16 16" aria-hidden="true"><path class="pause"
      d="M4 2h3v12H4zM9 2h3v12H9z"/><path class="play" d="M4 2l10 6-10 6z"/></svg><span
      class="label">Pause</span></button>
  </div>
</div>`;

let sheet = null;
function styleSheet() {
  if (!sheet) {
    sheet = new CSSStyleSheet();
    sheet.replaceSync(style);
  }
  return sheet;
}

export class KestruneEffect extends HTMLElement {
  static get observedAttributes() {
    return ['paused', 'floor', 'sound'];
  }

  constructor() {
    super();
    this.attachShadow({ mode: 'open' });
    this.shadowRoot.adoptedStyleSheets = [styleSheet()];
    this._page = null; // the running instance's page object (web_page.js)
    this._run = 0; // counts starts, so that a late start of a removed element is dropped
    this._reflecting = false;
  }

  connectedCallback() {
    if (!this.hasAttribute('role')) {
      this.setAttribute('role', 'img');
    }
    if (!this.hasAttribute('aria-label')) {
      this.setAttribute('aria-label', label);
    }
    this._start();
  }

  // The last lines of the running program's trace (its start, its clock's pauses), newest last.
  get trace() {
    return this._page ? this._page.traceLines.slice() : [];
  }

  disconnectedCallback() {
    this._stop();
  }

  attributeChangedCallback(name) {
    const page = this._page;
    if (!page || this._reflecting) {
      return;
    }
    if (name === 'paused') {
      page.setPaused(this.hasAttribute('paused'));
    } else if (name === 'floor') {
      page.setFloorOpaque(this.getAttribute('floor') === 'opaque');
    } else if (name === 'sound') {
      page.setSoundAllowed(this.hasAttribute('sound'));
    }
  }

  _start() {
    const run = ++this._run;
    const root = this.shadowRoot;
    root.innerHTML = markup;
    const canvas = root.getElementById('canvas');
    const fail = (message) => this._fail(message);
    const module = {
      kestruneHost: {
        element: this,
        root,
        canvas,
        page: this.hasAttribute('page'),
        sound: this.hasAttribute('sound'),
        controls: this.hasAttribute('controls'),
        paused: this.hasAttribute('paused'),
        floorOpaque: this.getAttribute('floor') === 'opaque',
        files: dataFiles,
        firstFrame: () => {
          if (run === this._run) {
            this.dispatchEvent(new Event('ready'));
          }
        },
        fatal: fail,
        // The controls' and keys' changes shown in the attributes, without acting on them again.
        reflect: (name, value) => {
          this._reflecting = true;
          try {
            if (value === true) {
              this.setAttribute(name, '');
            } else if (typeof value === 'string') {
              this.setAttribute(name, value);
            } else {
              this.removeAttribute(name);
            }
          } finally {
            this._reflecting = false;
          }
        },
      },
      print: () => {},
      printErr: (text) => console.warn(`kestrune: ${text}`),
      onAbort: (what) => fail(`The effect's program could not run: ${what}`),
    };
    // The instance's page object exists as soon as its pre-run code has run, before the program
    // is fetched, so that the observers' first reports reach it.
    module.preInit = [() => {
      if (run === this._run) {
        this._page = module.kestrunePage;
        this._observe(canvas);
      }
    }];
    createKestrune(module).catch((error) => {
      if (run === this._run) {
        fail(`The effect's program could not be loaded: ${error && error.message ? error.message : error}`);
      }
    });
  }

  // The size (and the pixel ratio) and the place on the screen, watched while it runs.
  _observe(canvas) {
    const page = this._page;
    this._resize = new ResizeObserver(() => page.fit());
    this._resize.observe(this);
    this._onWindowResize = () => page.fit(); // a new devicePixelRatio resizes no element
    window.addEventListener('resize', this._onWindowResize);
    this._view = new IntersectionObserver((entries) => {
      const entry = entries[entries.length - 1];
      page.setOutOfView(!entry.isIntersecting);
    });
    this._view.observe(this);
    this._canvas = canvas;
  }

  _fail(message) {
    const box = this.shadowRoot.getElementById('fatal');
    if (box && box.hidden) {
      box.textContent = message;
      box.hidden = false;
      const notice = this.shadowRoot.getElementById('notice');
      if (notice) {
        notice.hidden = true;
      }
    }
    this.dispatchEvent(new CustomEvent('error', { detail: { message } }));
  }

  _stop() {
    ++this._run;
    this._resize?.disconnect();
    this._view?.disconnect();
    if (this._onWindowResize) {
      window.removeEventListener('resize', this._onWindowResize);
    }
    this._resize = this._view = this._onWindowResize = null;
    if (this._page) {
      this._page.stop();
      this._page = null;
    }
    // The context goes back to the browser now, not whenever the instance is collected.
    const canvas = this._canvas;
    if (canvas) {
      canvas.getContext('webgl2')?.getExtension('WEBGL_lose_context')?.loseContext();
    }
    this._canvas = null;
    this.shadowRoot.innerHTML = '';
    this.classList.remove('idle', 'capture');
  }
}

if (!customElements.get('kestrune-effect')) {
  customElements.define('kestrune-effect', KestruneEffect);
}
