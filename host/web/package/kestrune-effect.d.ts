// Types for <kestrune-effect>, the element that kestrune-effect.js defines when imported.

/** The detail of the element's "error" event. */
export interface KestruneErrorDetail {
  /** What failed, in words: no WebGL 2, or the program not to be had. */
  message: string;
}

export interface KestruneEffectEventMap extends HTMLElementEventMap {
  /** The first frame is drawn. */
  ready: Event;
  /** The effect cannot run; the message is also shown in the element. */
  error: CustomEvent<KestruneErrorDetail>;
}

/**
 * The effect, drawn live in WebGL 2 at the element's size times devicePixelRatio.
 *
 * Attributes: `paused` (the clock stops, nothing is drawn), `floor="opaque"` (the floor without
 * its reflection), `sound` (the looping hum from the first user gesture on), `controls` (the
 * on-screen buttons). Nothing is drawn while the element is out of view or the tab is hidden.
 */
export declare class KestruneEffect extends HTMLElement {
  static readonly observedAttributes: string[];
  /** The last lines of the running program's trace, newest last. */
  readonly trace: string[];
  addEventListener<K extends keyof KestruneEffectEventMap>(type: K,
    listener: (this: KestruneEffect, event: KestruneEffectEventMap[K]) => unknown,
    options?: boolean | AddEventListenerOptions): void;
  addEventListener(type: string, listener: EventListenerOrEventListenerObject,
    options?: boolean | AddEventListenerOptions): void;
  removeEventListener<K extends keyof KestruneEffectEventMap>(type: K,
    listener: (this: KestruneEffect, event: KestruneEffectEventMap[K]) => unknown,
    options?: boolean | EventListenerOptions): void;
  removeEventListener(type: string, listener: EventListenerOrEventListenerObject,
    options?: boolean | EventListenerOptions): void;
}

declare global {
  interface HTMLElementTagNameMap {
    'kestrune-effect': KestruneEffect;
  }
}
