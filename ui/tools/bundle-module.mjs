// Bundles one TypeScript module of the interface, with what it imports, into a temporary folder
// as an ES module named FILE_NAME, for the node scripts that run interface code outside a page.
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

export async function bundleModule(entry, fileName) {
  const { build } = await import('vite');
  const ui = join(dirname(fileURLToPath(import.meta.url)), '..');
  const out = mkdtempSync(join(tmpdir(), 'ui-bundle-'));
  await build({
    configFile: false,
    logLevel: 'silent',
    root: ui,
    build: {
      outDir: out,
      emptyOutDir: true,
      minify: false,
      lib: { entry: join(ui, entry), formats: ['es'], fileName: () => fileName },
    },
  });
  return out;
}
