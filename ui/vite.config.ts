import { fileURLToPath } from 'node:url';
import vue from '@vitejs/plugin-vue';
import { defineConfig, type Plugin } from 'vite';

const here = (path: string) => fileURLToPath(new URL(path, import.meta.url));
const modules = (names: string) => new RegExp(`[\\\\/]node_modules[\\\\/](${names})[\\\\/]`);

const iconStyle = /[\\/]tdesign-icons-vue-next[\\/]esm[\\/]style[\\/]/;

// The icon set's own import of its style sheet is dropped: main.ts imports that sheet beside the
// component kit's, so both end in one sheet.
const EMPTY = '\0empty-style';
const iconStyleOnce: Plugin = {
  name: 'icon-style-once',
  enforce: 'pre',
  resolveId(source, importer) {
    const own = importer && /tdesign-icons-vue-next[\\/]esm[\\/]/.test(importer);
    return own && /^\.\.?\/style\/css\.js$/.test(source) ? EMPTY : null;
  },
  load: (id) => (id === EMPTY ? '' : null),
};

// Every package bundle is loaded with the page, also those the index bundle does not import yet.
const preloadPackages: Plugin = {
  name: 'preload-packages',
  transformIndexHtml: {
    order: 'post',
    handler(html, { bundle }) {
      const files = Object.values(bundle ?? {})
        .filter((c) => c.type === 'chunk' && c.isEntry && c.name.startsWith('pkg-chess-'))
        .map((c) => `/${c.fileName}`)
        .filter((href) => !html.includes(`href="${href}"`));
      return files.map((href) => ({
        tag: 'link',
        attrs: { rel: 'modulepreload', crossorigin: true, href },
        injectTo: 'head' as const,
      }));
    },
  },
};

const PACKAGES = ['shared', 'game', 'engine', 'library', 'manual', 'ui', 'bridge'];
// One chunk per bundle of the interface; what no group takes stays in the index bundle.
const groups = [
  // The bundler's own helpers shared by the chunks.
  { name: 'rolldown-runtime', test: /rolldown[\\/]runtime/, priority: 40 },
  { name: 'vendor-vue', test: modules('vue|@vue'), priority: 30 },
  { name: 'vendor-router', test: modules('vue-router'), priority: 30 },
  { name: 'vendor-pinia', test: modules('pinia'), priority: 30 },
  {
    name: 'vendor-tdesign-icons',
    test: (id: string) => modules('tdesign-icons-vue-next').test(id) && !iconStyle.test(id),
    priority: 25,
  },
  { name: 'vendor-tdesign', test: (id: string) => modules('tdesign-vue-next').test(id) || iconStyle.test(id), priority: 20 },
  { name: 'vendor-uplot', test: modules('uplot'), priority: 30 },
  { name: 'vendor-howler', test: modules('howler'), priority: 30 },
];

// Each package is a bundle of its own whose exports stay, used yet or not.
const input = Object.fromEntries([
  ['index', here('index.html')],
  ...PACKAGES.map((name) => [`pkg-chess-${name}`, here(`src/packages/chess-${name}/index.ts`)]),
]);

export default defineConfig({
  plugins: [iconStyleOnce, preloadPackages, vue()],
  base: '/',
  publicDir: here('generated/public'),
  resolve: { alias: { '@generated': here('generated') } },
  build: {
    outDir: here('dist'),
    emptyOutDir: true,
    assetsInlineLimit: 0,
    chunkSizeWarningLimit: 1000,
    reportCompressedSize: false,
    rolldownOptions: {
      input,
      preserveEntrySignatures: 'allow-extension',
      output: {
        entryFileNames: 'assets/[name]-[hash].js',
        chunkFileNames: 'assets/[name]-[hash].js',
        assetFileNames: 'assets/[name]-[hash][extname]',
        codeSplitting: { groups },
      },
    },
  },
  worker: {
    format: 'es',
    rolldownOptions: { output: { entryFileNames: 'assets/[name]-[hash].js' } },
  },
});
