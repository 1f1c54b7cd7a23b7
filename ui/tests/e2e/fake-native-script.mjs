// Test code written in TypeScript, built with the interface's bundler for the browser harness:
// FakeNative as one script that a page runs before its own, and the doubles as a module for Node.
import { fileURLToPath } from 'node:url';
import { build } from 'vite';

async function bundle(path, format) {
  const entry = fileURLToPath(new URL(path, import.meta.url));
  const output = await build({
    configFile: false,
    logLevel: 'silent',
    build: { write: false, minify: false, lib: { entry, formats: [format], name: 'tvFakeNative' } },
  });
  return (Array.isArray(output) ? output[0] : output).output[0].code;
}

export const fakeNativeScript = () => bundle('../fake-native/inject.ts', 'iife');

export async function loadDoubles() {
  const code = await bundle('../doubles/index.ts', 'es');
  return import(`data:text/javascript;base64,${Buffer.from(code).toString('base64')}`);
}
