import { Howl } from 'howler';

export const SOUND_NAMES = ['move', 'capture', 'check', 'checkmate', 'win', 'lose', 'select'] as const;
export type SoundName = (typeof SOUND_NAMES)[number];

let sounds: Map<SoundName, Howl> | undefined;

// Loads every game sound once, so the first move plays without a delay.
export function preloadSounds() {
  sounds ??= new Map(
    SOUND_NAMES.map((name) => [name, new Howl({ src: [`/assets/audio/game/${name}.mp3`], preload: true })]),
  );
}

export function playSound(name: SoundName, enabled: boolean) {
  if (!enabled) return;
  preloadSounds();
  sounds!.get(name)!.play();
}
