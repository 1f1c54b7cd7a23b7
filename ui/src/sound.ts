import { Howl } from 'howler';

export const SOUND_NAMES = ['move', 'capture', 'check', 'checkmate', 'win', 'lose', 'select'] as const;
export type SoundName = (typeof SOUND_NAMES)[number];

let sounds: Map<SoundName, Howl> | undefined;
let enabled = true;

// Loads every game sound once, so the first move plays without a delay.
export function preloadSounds() {
  sounds ??= new Map(
    SOUND_NAMES.map((name) => [name, new Howl({ src: [`/assets/audio/game/${name}.mp3`], preload: true })]),
  );
}

// The settings' sound switch.
export function setSoundEnabled(on: boolean) {
  enabled = on;
}

export function playSound(name: SoundName) {
  if (!enabled) return;
  preloadSounds();
  sounds!.get(name)!.play();
}
