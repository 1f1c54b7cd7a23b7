import type { TvShell } from '../../src/native/channel';
import type { GameClientScript, Scene } from './game-client';

export type Json = unknown;
export type Args = Record<string, any>;
// A handler answers a call; what it throws is the call's error text.
export type Handler = (args: Args, fake: FakeNative) => unknown;

export interface FakeWindow {
  hwnd: number;
  title: string;
  className: string;
  minimized?: boolean;
  [member: string]: unknown;
}

// What a test scripts: answers of the outside world the fake cannot know.
export interface FakeScript {
  installDir: string;
  memoryTotal: number;
  windows: FakeWindow[];
  windowAtMouse: FakeWindow & { isSelf: boolean; isDialog: boolean };
  // Answers of the file dialogs, taken in order; null when the queue is empty.
  dialogs: { selectFile: (string | null)[]; selectFiles: string[][]; saveDialog: (string | null)[] };
  // Rows of `book_query_position` by book file and position key.
  books: Record<string, Record<string, Json[]>>;
  // Engine replies: each command line that starts with a key gets the lines of its value.
  engineReplies: Record<string, string[]>;
  engineProbes: Record<string, Json>;
  // Files of the fake that carry an execute bit.
  executables: string[];
  windowState: { floatMode: boolean; floatBoardVisible: boolean; prevWidth: number | null; prevHeight: number | null };
  floatWidth: number;
  windowSize: { width: number; height: number };
  updateOffer: Json;
  updateProgress: Json[];
  updateDownloadMs?: number;
  bundleOffer: Json;
  // Game clients, each in its own window (added to `windows` when not listed there).
  gameClients: Partial<GameClientScript>[];
  // Pictures `os_capture_screen` gives of a window (Base64 by window handle; none: an empty text),
  // and the errors of its next calls, in order.
  screens: Record<number, string>;
  screenFailures: string[];
  // Answers of `automation_match_image`, taken in order; nothing found when none is left.
  imageMatches: { found: boolean; matches: { x: number; y: number }[] }[];
  // Answers of the board-picture recognition, taken in order (a text is its error); nothing
  // recognised once they are used up.
  boardPictures: (Json | string)[];
}

export interface FakeNative {
  shell: TvShell;
  calls: [string, Args][];
  script: FakeScript;
  parts: { setting: Record<string, Json>; engine: Json[]; library: { localLibraries: Json[]; [member: string]: Json }; manual: { manuals: Json[] } };
  files: Map<string, Uint8Array>;
  schemes: Map<string, Args>;
  engineRunning: boolean;
  // The game clients' scenes by window handle.
  scenes: Map<number, Scene>;
  emit(event: string, payload?: Json): void;
}
