// FakeNative built into one script that a page runs before its own.
import { fileURLToPath } from 'node:url';
import { build } from 'vite';

export async function fakeNativeScript() {
  const entry = fileURLToPath(new URL('../fake-native/inject.ts', import.meta.url));
  const output = await build({
    configFile: false,
    logLevel: 'silent',
    build: { write: false, minify: false, lib: { entry, formats: ['iife'], name: 'tvFakeNative' } },
  });
  return (Array.isArray(output) ? output[0] : output).output[0].code;
}
