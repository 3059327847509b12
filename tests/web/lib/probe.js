// What the tests watch inside the page, put in before the page's own scripts run: the real Web
// Audio and WebGL 2 objects, wrapped so that each call the page makes is recorded and then
// passes through unchanged. The page has no test switch; the browser's own API is what is
// watched. The record is window.__kestruneProbe (read with page.evaluate).
//
// Recorded: each AudioContext made (its sample rate, resume calls), each decodeAudioData's
// resulting buffer (length, rate, channels), each AudioBufferSourceNode's start and stop (with
// the offset, loop flag and buffer at that moment), each connect and disconnect of a source,
// the last gl.viewport of any WebGL context (and of each canvas, canvas.kestruneViewport), the
// draw calls of each canvas (canvas.kestruneDraws), and every title the document has had. Also
// window.__kestrunePart(id), a part of the page's element found by its id.
export function installProbe() {
  const probe = {
    titles: [],
    contexts: [],
    decoded: [],
    sources: [],
    events: [],
    viewport: null,
  };
  Object.defineProperty(window, '__kestruneProbe', { value: probe });
  const contextObjects = [];
  // The record with each context's state now.
  probe.snapshot = () => ({
    ...probe,
    contexts: probe.contexts.map((context, i) => ({ ...context, state: contextObjects[i].state,
      currentTime: contextObjects[i].currentTime })),
  });

  const buffers = new WeakMap(); // AudioBuffer -> index in probe.decoded
  const sourceIds = new WeakMap(); // AudioBufferSourceNode -> index in probe.sources
  const contextIds = new WeakMap();
  const destinations = new WeakSet();
  const now = () => performance.now();

  const OriginalContext = window.AudioContext ?? window.webkitAudioContext;
  if (OriginalContext) {
    const Wrapped = class extends OriginalContext {
      constructor(...args) {
        super(...args);
        contextIds.set(this, probe.contexts.length);
        destinations.add(this.destination);
        contextObjects.push(this);
        probe.contexts.push({ sampleRate: this.sampleRate, madeAt: now(), resumes: 0 });
        probe.events.push({ what: 'context', at: now() });
      }
    };
    window.AudioContext = Wrapped;
    if (window.webkitAudioContext) {
      window.webkitAudioContext = Wrapped;
    }
    const resume = OriginalContext.prototype.resume;
    OriginalContext.prototype.resume = function (...args) {
      const id = contextIds.get(this);
      if (id !== undefined) {
        probe.contexts[id].resumes += 1;
      }
      probe.events.push({ what: 'resume', at: now() });
      return resume.apply(this, args);
    };
  }

  const Base = window.BaseAudioContext ?? OriginalContext;
  if (Base) {
    const decode = Base.prototype.decodeAudioData;
    Base.prototype.decodeAudioData = function (data, ...callbacks) {
      const bytes = data?.byteLength;
      probe.events.push({ what: 'decode', bytes, at: now() });
      const record = (buffer) => {
        buffers.set(buffer, probe.decoded.length);
        probe.decoded.push({
          bytes,
          length: buffer.length,
          sampleRate: buffer.sampleRate,
          channels: buffer.numberOfChannels,
        });
        return buffer;
      };
      // The promise form and the callback form both go through the record.
      const [onSuccess, onError] = callbacks;
      const wrappedSuccess = typeof onSuccess === 'function'
        ? (buffer) => onSuccess(record(buffer)) : undefined;
      const result = decode.call(this, data, wrappedSuccess, onError);
      return result && typeof onSuccess !== 'function' ? result.then(record) : result;
    };
  }

  const Source = window.AudioBufferSourceNode;
  if (Source) {
    const describe = (node) => {
      let id = sourceIds.get(node);
      if (id === undefined) {
        id = probe.sources.length;
        sourceIds.set(node, id);
        probe.sources.push({ starts: [], stops: 0, connects: 0, toDestination: false,
          disconnects: 0, context: contextIds.get(node.context) ?? null });
      }
      return probe.sources[id];
    };
    const start = Source.prototype.start;
    Source.prototype.start = function (when, offset, duration) {
      const source = describe(this);
      const buffer = this.buffer;
      source.starts.push({
        when: when ?? 0,
        offset: offset ?? 0,
        duration: duration ?? null,
        loop: this.loop,
        loopStart: this.loopStart,
        loopEnd: this.loopEnd,
        buffer: buffer ? (buffers.get(buffer) ?? 'not decoded') : null,
        bufferLength: buffer ? buffer.length : null,
        contextState: this.context.state,
        at: now(),
      });
      probe.events.push({ what: 'start', source: sourceIds.get(this), at: now() });
      return start.call(this, ...arguments);
    };
    const stop = Source.prototype.stop;
    Source.prototype.stop = function (...args) {
      describe(this).stops += 1;
      probe.events.push({ what: 'stop', source: sourceIds.get(this), at: now() });
      return stop.apply(this, args);
    };
    // A source's connections, on AudioNode so that every path the page may take is seen: a
    // source reaches the destination directly or through other nodes, in whichever order the
    // page connects them.
    const connect = AudioNode.prototype.connect;
    const feeding = new WeakMap(); // node -> the sources connected into it
    const leadsOut = new WeakSet(); // nodes connected on to the destination
    AudioNode.prototype.connect = function (target, ...rest) {
      const from = this instanceof Source ? [describe(this)] : (feeding.get(this) ?? []);
      if (this instanceof Source) {
        describe(this).connects += 1;
      }
      if (destinations.has(target) || leadsOut.has(target)) {
        leadsOut.add(this);
        for (const source of from) {
          source.toDestination = true;
        }
      } else if (target instanceof AudioNode) {
        feeding.set(target, [...(feeding.get(target) ?? []), ...from]);
      }
      return connect.call(this, target, ...rest);
    };
    const disconnect = AudioNode.prototype.disconnect;
    AudioNode.prototype.disconnect = function (...args) {
      if (this instanceof Source) {
        describe(this).disconnects += 1;
      }
      return disconnect.apply(this, args);
    };
  }

  for (const Context of [window.WebGL2RenderingContext, window.WebGLRenderingContext]) {
    if (!Context) {
      continue;
    }
    const viewport = Context.prototype.viewport;
    Context.prototype.viewport = function (x, y, width, height) {
      probe.viewport = { x, y, width, height };
      this.canvas.kestruneViewport = { x, y, width, height };
      return viewport.call(this, x, y, width, height);
    };
    // The draw calls, counted on each context's canvas (canvas.kestruneDraws).
    for (const name of ['drawArrays', 'drawElements']) {
      const draw = Context.prototype[name];
      Context.prototype[name] = function (...args) {
        this.canvas.kestruneDraws = (this.canvas.kestruneDraws ?? 0) + 1;
        return draw.apply(this, args);
      };
    }
  }

  // A part of the page's element by its id (the element keeps them in its shadow root), or of
  // the page itself.
  window.__kestrunePart = (id) =>
    document.querySelector('kestrune-effect')?.shadowRoot?.getElementById(id) ??
    document.getElementById(id);

  // The titles, as each change of the document's title is seen (the first, the one the page
  // starts with, included). The title element's own text: document.title collapses its spaces.
  const noteTitle = () => {
    const title = document.querySelector('title')?.textContent ?? '';
    if (title !== '' && probe.titles[probe.titles.length - 1] !== title) {
      probe.titles.push(title);
    }
  };
  new MutationObserver(noteTitle).observe(document, { subtree: true, childList: true,
    characterData: true });
}
