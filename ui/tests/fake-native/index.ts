// FakeNative: a `window.tvShell` with the desktop shell's semantics, for unit and page tests.
import type { TvShell } from '../../src/native/channel';
import { refusal } from './args';
import { engineHandlers } from './engine';
import { detectionHandlers } from './detection';
import { fileHandlers } from './files';
import { createScene, defaultGameClient } from './game-client';
import { pluginHandlers } from './plugins';
import { genericScheme, schemeHandlers } from './schemes';
import { storeHandlers } from './store';
import { systemHandlers } from './system';
import type { Args, FakeNative, FakeScript, Handler } from './types';
import { updateHandlers } from './updates';

export type { FakeNative, FakeScript } from './types';

const HANDLERS: Record<string, Handler> = {
  ...storeHandlers, ...schemeHandlers, ...systemHandlers, ...fileHandlers, ...engineHandlers,
  ...updateHandlers, ...pluginHandlers, ...detectionHandlers,
};

export function defaultScript(): FakeScript {
  return {
    installDir: '/opt/tolvane',
    memoryTotal: 16 * 1024 ** 3,
    windows: [],
    windowAtMouse: { hwnd: 1, title: 'Tolvane揭棋', className: 'tolvane', isSelf: true, isDialog: false },
    dialogs: { selectFile: [], selectFiles: [], saveDialog: [] },
    books: {},
    engineReplies: {},
    engineProbes: {},
    executables: [],
    windowState: { floatMode: false, floatBoardVisible: true, prevWidth: 1100, prevHeight: 780 },
    floatWidth: 420,
    windowSize: { width: 1100, height: 780 },
    updateOffer: { available: false },
    updateProgress: [],
    bundleOffer: { available: false, version: '', downloadUrl: '', changelog: '' },
    gameClients: [],
    screens: {},
    screenFailures: [],
    imageMatches: [],
    boardPictures: [],
  };
}

// Rejections carry the error's text, as the shell's do.
function errorText(thrown: unknown): string {
  return typeof thrown === 'string' ? thrown : thrown instanceof Error ? thrown.message : String(thrown);
}

export function createFakeNative(script: Partial<FakeScript> = {}): FakeNative {
  const listeners = new Map<number, { event: string; handler: (e: { event: string; id: number; payload: unknown }) => void }>();
  let nextId = 1;
  const fake: FakeNative = {
    calls: [],
    // A copy: the fake's queues are used up as it answers.
    script: structuredClone({ ...defaultScript(), ...script }),
    parts: { setting: {}, engine: [], library: { localLibraries: [] }, manual: { manuals: [] } },
    files: new Map(),
    schemes: new Map([['generic', genericScheme()]]),
    engineRunning: false,
    scenes: new Map(),
    emit(event, payload = null) {
      for (const [id, l] of [...listeners]) if (l.event === event) l.handler({ event, id, payload: structuredClone(payload) });
    },
    shell: undefined as unknown as TvShell,
  };
  for (const client of fake.script.gameClients) {
    const scene = createScene({ ...defaultGameClient(), ...client });
    const { hwnd, title, className } = scene.script;
    fake.scenes.set(hwnd, scene);
    if (!fake.script.windows.some((w) => w.hwnd === hwnd)) fake.script.windows.push({ hwnd, title, className, minimized: false });
  }
  const invoke = async (name: string, args: Args = {}) => {
    fake.calls.push([name, structuredClone(args)]);
    const handler = HANDLERS[name];
    if (name.startsWith('plugin:')) {
      if (!handler) throw `${name} not allowed`;
    } else {
      const refused = refusal(name, args);
      if (refused) throw refused;
      // A command of the application that no test of the interface needed yet.
      if (!handler) throw `FakeNative has no answer for ${name}`;
    }
    try {
      const answer = await handler(args, fake);
      return answer === undefined ? null : structuredClone(answer);
    } catch (thrown) {
      throw errorText(thrown);
    }
  };
  fake.shell = {
    invoke: (name, args) => invoke(name, (args ?? {}) as Args),
    listen: async (event, handler) => {
      const id = nextId++;
      listeners.set(id, { event, handler });
      return async () => listeners.delete(id);
    },
    emit: async (event, payload) => fake.emit(event, payload),
  };
  return fake;
}
