/// <reference types="vite/client" />

declare module '*.vue' {
  import type { DefineComponent } from 'vue';
  const component: DefineComponent<object, object, unknown>;
  export default component;
}

// gif.js 0.2.0 ships no types; the part of it the interface uses.
declare module 'gif.js' {
  interface GifOptions {
    workers?: number;
    quality?: number;
    width?: number;
    height?: number;
    workerScript?: string;
  }
  export default class GIF {
    constructor(options: GifOptions);
    addFrame(image: CanvasImageSource | CanvasRenderingContext2D | ImageData, options?: { delay?: number; copy?: boolean }): void;
    on(event: 'finished', handler: (blob: Blob) => void): void;
    on(event: 'progress', handler: (ratio: number) => void): void;
    render(): void;
    abort(): void;
  }
}

// Build settings: the addresses of the outside services.
interface ImportMetaEnv {
  readonly VITE_TV_SERVICE_BASE?: string;
  readonly VITE_TV_CHESSDB_BASE?: string;
  readonly VITE_TV_DOCS_URL?: string;
}
