// Generates the interface's images and sounds into generated/: images drawn in headless
// Chromium and encoded by cwebp, sounds synthesised and encoded by lame. Skipped when the
// generator and its inputs are unchanged since the last run.
import { createHash } from 'node:crypto';
import { execFile } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { launchChromium } from './chromium.mjs';
import { SOUNDS, wav } from './sounds.mjs';

const run = promisify(execFile);
const ui = join(dirname(fileURLToPath(import.meta.url)), '..');
const out = join(ui, 'generated');
const assets = join(out, 'public', 'assets');
const inputs = ['tools/generate-assets.mjs', 'tools/draw-assets.js', 'tools/sounds.mjs',
  'src/packages/chess-ui/skins.json'];
const stamp = createHash('sha256');
for (const file of inputs) stamp.update(readFileSync(join(ui, file)));
const digest = stamp.digest('hex');
const stampFile = join(out, 'stamp');

if (existsSync(stampFile) && readFileSync(stampFile, 'utf8') === digest) process.exit(0);
rmSync(out, { recursive: true, force: true });
mkdirSync(join(out, 'tmp'), { recursive: true });

// Runs the jobs with at most `width` at a time.
async function pool(jobs, width) {
  const queue = [...jobs];
  await Promise.all(Array.from({ length: width }, async () => {
    while (queue.length) await queue.shift()();
  }));
}

const browser = await launchChromium();
let drawn;
try {
  const page = await browser.newPage();
  await page.setContent('<!doctype html><meta charset="utf-8"><body></body>');
  const skins = JSON.parse(readFileSync(join(ui, 'src/packages/chess-ui/skins.json'), 'utf8'));
  const source = readFileSync(join(ui, 'tools/draw-assets.js'), 'utf8');
  drawn = await page.evaluate(`(() => {\n${source}\nreturn drawAssets;\n})()(${JSON.stringify(skins)})`);
} finally {
  await browser.close();
}

const jobs = Object.entries(drawn).map(([path, url], n) => async () => {
  const png = Buffer.from(url.slice(url.indexOf(',') + 1), 'base64');
  if (path === 'logo.png') return writeFileSync(join(out, 'logo.png'), png);
  const tmp = join(out, 'tmp', `${n}.png`);
  const target = join(assets, path.replace(/\.png$/, '.webp'));
  mkdirSync(dirname(target), { recursive: true });
  writeFileSync(tmp, png);
  await run('cwebp', ['-quiet', '-q', '88', '-alpha_q', '100', '-m', '6', tmp, '-o', target]);
});
mkdirSync(join(assets, 'audio', 'game'), { recursive: true });
for (const [name, make] of Object.entries(SOUNDS)) {
  jobs.push(async () => {
    const tmp = join(out, 'tmp', `${name}.wav`);
    writeFileSync(tmp, wav(make()));
    await run('lame', ['--quiet', '-m', 'm', '-b', '48', tmp, join(assets, 'audio', 'game', `${name}.mp3`)]);
  });
}
await pool(jobs, 8);
mkdirSync(join(assets, 'opening'), { recursive: true });
writeFileSync(join(assets, 'opening', 'test.db'), '');
rmSync(join(out, 'tmp'), { recursive: true });
writeFileSync(stampFile, digest);
