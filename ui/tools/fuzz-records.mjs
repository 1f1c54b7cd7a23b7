// Mutation fuzzer of the record-file readers, as a file of each kind is opened. The readers are
// TypeScript, out of libFuzzer's reach: this one has no coverage, but keeps each input that ends
// in an outcome not seen before (a kind of error, or a record of a size not seen) as a new corpus
// entry, and stops at the first failure: anything thrown but the readers' own Error, a record
// without its start, or one input running longer than the timeout.
//
//   node tools/fuzz-records.mjs --seeds DIR
//       writes each kind's seed files into DIR/record_<kind>_fuzz/
//   node tools/fuzz-records.mjs KIND [-max_total_time=S] [-runs=N] [-timeout=S]
//       [-artifact_prefix=DIR/] CORPUS_DIR...
//       runs every corpus file once, then mutated ones until S seconds or N executions in all; new
//       entries go to the first CORPUS_DIR, a failing input to DIR/crash-<sha1> (or timeout-);
//       prints libFuzzer's final figures (stat::number_of_executed_units and the rate)
import { createHash } from 'node:crypto';
import { mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { Worker, isMainThread, parentPort, workerData } from 'node:worker_threads';
import { bundleModule } from './bundle-module.mjs';

const MAX_LEN = 4096; // libFuzzer's own default
const MAX_CORPUS = 4000;

const bundle = () => bundleModule('src/records/record-fuzz-seeds.ts', 'readers.mjs');

function parseArgs(argv) {
  const options = { seconds: Infinity, runs: Infinity, timeout: 20, artifacts: './', dirs: [] };
  for (const arg of argv) {
    const [flag, value] = arg.split(/=(.*)/s);
    if (flag === '-max_total_time') options.seconds = Number(value) || Infinity;
    else if (flag === '-runs') options.runs = Number(value);
    else if (flag === '-timeout') options.timeout = Number(value);
    else if (flag === '-artifact_prefix') options.artifacts = value;
    else if (arg.startsWith('-')) continue; // libFuzzer's other flags mean nothing here
    else if (!options.kind) options.kind = arg;
    else options.dirs.push(arg);
  }
  return options;
}

const sha1 = (bytes) => createHash('sha1').update(bytes).digest('hex');

function readCorpus(dirs) {
  const inputs = [];
  for (const dir of dirs) {
    mkdirSync(dir, { recursive: true });
    for (const name of readdirSync(dir).sort()) inputs.push(new Uint8Array(readFileSync(join(dir, name))).subarray(0, MAX_LEN));
  }
  return inputs;
}

// --- mutations, as libFuzzer's: each returns the new input ---------------------------------------

let seed = 0x2545f491;
const random = (n) => {
  seed ^= seed << 13;
  seed ^= seed >>> 17;
  seed ^= seed << 5;
  return (seed >>> 0) % n;
};
const randomByte = () => random(256);
const INTERESTING = [0, 1, 2, 4, 8, 16, 32, 64, 0x7f, 0x80, 0xff, 0x100, 0x7fff, 0x8000, 0xffff, 0x10000, 0x7fffffff, 0x80000000, 0xffffffff];
// Words of the formats that random bytes seldom make.
const WORDS = ['[DhtmlXQ', '[/DhtmlXQ_', '_movelist]', '_binit]', '_comment_', '_move_', '[FEN "', '[Event "', '"]', '{', '}', '(', ')', ';', '$1', '1.', '...', '1-0', '0-1', '1/2-1/2', '*',
  '<n ', '<n>', '</n>', '/>', ' m="', ' c="', '&amp;', '&#x', '<![CDATA[', ']]>', '<!DOCTYPE', '<!ENTITY', '<?xml ', '?>', '\r\n', ' w - - 0 1', ' b ', '/9/', 'XQ', 'Ends', '炮二平五', '马8进7', '红先胜', '\ufeff'];
const encoder = new TextEncoder();
const WORD_BYTES = WORDS.map((w) => encoder.encode(w));

function insert(input, at, bytes) {
  const out = new Uint8Array(input.length + bytes.length);
  out.set(input.subarray(0, at));
  out.set(bytes, at);
  out.set(input.subarray(at), at + bytes.length);
  return out;
}

function mutateOnce(input, corpus) {
  const n = input.length;
  const at = random(n + 1);
  switch (random(11)) {
    case 0: { // erase
      if (n < 2) return input;
      const length = 1 + random(Math.min(n - at, 64) || 1);
      return Uint8Array.from([...input.subarray(0, at), ...input.subarray(at + length)]);
    }
    case 1:
      return insert(input, at, [randomByte()]);
    case 2:
      return insert(input, at, new Uint8Array(1 + random(128)).fill(randomByte()));
    case 3: { // change a byte
      if (!n) return input;
      const out = input.slice();
      out[random(n)] = randomByte();
      return out;
    }
    case 4: { // flip a bit
      if (!n) return input;
      const out = input.slice();
      out[random(n)] ^= 1 << random(8);
      return out;
    }
    case 5: { // shuffle a few bytes
      if (n < 2) return input;
      const out = input.slice();
      const from = random(n - 1);
      const length = Math.min(2 + random(8), n - from);
      for (let i = length - 1; i > 0; i--) {
        const j = random(i + 1);
        [out[from + i], out[from + j]] = [out[from + j], out[from + i]];
      }
      return out;
    }
    case 6: { // a decimal number changed
      const text = new TextDecoder('latin1').decode(input);
      const numbers = [...text.matchAll(/\d+/g)];
      if (!numbers.length) return input;
      const found = numbers[random(numbers.length)];
      const values = [0, 1, Number(found[0]) + 1, Number(found[0]) - 1, 99, 255, 256, 10 ** 9, 2 ** 53];
      const bytes = encoder.encode(String(values[random(values.length)]));
      return Uint8Array.from([...input.subarray(0, found.index), ...bytes, ...input.subarray(found.index + found[0].length)]);
    }
    case 7: { // a binary integer written in place
      if (!n) return input;
      const value = INTERESTING[random(INTERESTING.length)];
      const width = [1, 2, 4][random(3)];
      const out = input.slice();
      const from = random(n);
      for (let i = 0; i < width && from + i < n; i++) out[from + i] = (value >>> (8 * i)) & 255;
      return out;
    }
    case 8: { // a part of itself copied elsewhere
      if (!n) return input;
      const from = random(n);
      const length = 1 + random(Math.min(n - from, 256));
      return insert(input, at, input.slice(from, from + length));
    }
    case 9: { // a part of another corpus entry
      const other = corpus[random(corpus.length)];
      if (!other.length) return input;
      const from = random(other.length);
      const length = 1 + random(Math.min(other.length - from, 512));
      return random(2) ? insert(input, at, other.slice(from, from + length)) : Uint8Array.from([...input.subarray(0, at), ...other.subarray(from, from + length)]);
    }
    default:
      return insert(input, at, WORD_BYTES[random(WORD_BYTES.length)]);
  }
}

function mutate(corpus) {
  let input = corpus[random(corpus.length)];
  for (let stack = 1 + random(5); stack > 0; stack--) input = mutateOnce(input, corpus);
  return input.length > MAX_LEN ? input.subarray(0, MAX_LEN) : input;
}

// --- the run, in a worker so that the main thread can see a hang --------------------------------

// The outcome of one input, or throws the failure.
async function outcome(read, kind, input) {
  let record;
  try {
    record = await read(input);
  } catch (error) {
    if (!(error instanceof Error) || error.constructor !== Error || !error.message) throw error;
    // The kind of error, without the text it quotes.
    return `error ${error.message.split(/[:：（]/)[0].replace(/\d+/g, 'N')}`;
  }
  const tree = record?.moveTree;
  if (!tree?.nodes?.[tree.rootId]) throw new Error(`the ${kind} reader gave a record without its start`);
  const nodes = Object.values(tree.nodes);
  const commented = nodes.some((node) => node.comment);
  return `record ${Math.round(Math.log2(nodes.length))} ${Math.min(Object.keys(record.metadata ?? {}).length, 12)} ${commented}`;
}

async function fuzz({ out, options, shared }) {
  const readers = await import(pathToFileURL(join(out, 'readers.mjs')).href);
  const kind = readers.FUZZED_KINDS.find((k) => k.kind === options.kind);
  const read = (input) => readers.readRecordBytes(kind, input);
  const executions = new Int32Array(shared.counter);
  const current = new Uint8Array(shared.input);
  const corpus = readCorpus(options.dirs);
  if (!corpus.length) corpus.push(new Uint8Array());
  const seen = new Set();
  const start = performance.now();
  let runs = 0;
  let added = 0;
  const report = (what) => parentPort.postMessage({ what, runs, corpus: corpus.length, outcomes: seen.size, seconds: (performance.now() - start) / 1000 });
  const run = async (input) => {
    current.set(input);
    Atomics.store(executions, 1, input.length);
    Atomics.add(executions, 0, 1);
    const result = await outcome(read, kind.kind, input).catch((error) => {
      parentPort.postMessage({ what: 'crash', input, runs: runs + 1, error: String(error?.stack ?? error) });
      return null;
    });
    runs++;
    return result;
  };
  const initial = corpus.length;
  for (let i = 0; i < initial; i++) {
    const result = await run(corpus[i]);
    if (result === null) return;
    seen.add(result);
  }
  report('INITED');
  let pulse = 1;
  while (runs < options.runs && performance.now() - start < options.seconds * 1000) {
    const input = mutate(corpus);
    const result = await run(input);
    if (result === null) return;
    if (!seen.has(result)) {
      seen.add(result);
      if (corpus.length < MAX_CORPUS) {
        corpus.push(input);
        added++;
        if (options.dirs[0]) writeFileSync(join(options.dirs[0], sha1(input)), input);
      }
    }
    if (runs >= pulse) {
      report('pulse');
      pulse *= 2;
    }
  }
  report('DONE');
  parentPort.postMessage({ what: 'stats', runs, added, seconds: (performance.now() - start) / 1000 });
}

function line(message) {
  return `#${message.runs}\t${message.what} outcomes: ${message.outcomes} corp: ${message.corpus} exec/s: ${Math.round(message.runs / Math.max(message.seconds, 1e-3))}`;
}

async function main() {
  const argv = process.argv.slice(2);
  if (argv[0] === '--seeds') {
    const out = await bundle();
    try {
      const readers = await import(pathToFileURL(join(out, 'readers.mjs')).href);
      for (const { kind } of readers.FUZZED_KINDS) {
        const dir = join(argv[1], `record_${kind}_fuzz`);
        mkdirSync(dir, { recursive: true });
        readers.seedRecords(kind).forEach((bytes, i) => writeFileSync(join(dir, `seed${i}`), bytes));
      }
    } finally {
      rmSync(out, { recursive: true, force: true });
    }
    return 0;
  }
  const options = parseArgs(argv);
  const out = await bundle();
  const shared = { counter: new SharedArrayBuffer(8), input: new SharedArrayBuffer(MAX_LEN) };
  const worker = new Worker(fileURLToPath(import.meta.url), { workerData: { out, options, shared } });
  const executions = new Int32Array(shared.counter);
  const fail = (prefix, input, text) => {
    const path = `${options.artifacts}${prefix}-${sha1(input)}`;
    mkdirSync(dirname(path), { recursive: true });
    writeFileSync(path, input);
    console.error(`==ERROR: ${text}\nartifact_prefix='${options.artifacts}'; Test unit written to ${path}\nBase64: ${Buffer.from(input).toString('base64')}`);
  };
  const started = performance.now();
  const stats = (runs) => {
    console.error(`stat::number_of_executed_units: ${runs}`);
    console.error(`stat::average_exec_per_sec: ${Math.round((runs * 1000) / Math.max(performance.now() - started, 1))}`);
  };
  let failed = false;
  const code = await new Promise((resolve) => {
    let last = 0;
    let still = 0;
    // The count stands still from the first execution on only while one input runs.
    const watch = setInterval(() => {
      const now = Atomics.load(executions, 0);
      still = now > 0 && now === last ? still + 1 : 0;
      last = now;
      if (still < options.timeout) return;
      const input = new Uint8Array(shared.input).slice(0, Atomics.load(executions, 1));
      fail('timeout', input, `timeout: one input of the ${options.kind} reader ran over ${options.timeout} s`);
      stats(now - 1);
      failed = true;
      worker.terminate();
    }, 1000);
    worker.on('message', (message) => {
      if (message.what === 'crash') {
        fail('crash', message.input, `the ${options.kind} reader failed:\n${message.error}`);
        stats(message.runs);
        failed = true;
      } else if (message.what === 'stats') {
        stats(message.runs);
        console.error(`stat::new_units_added: ${message.added}`);
      } else console.error(line(message));
    });
    worker.on('error', (error) => {
      console.error(`==ERROR: the fuzzer itself failed: ${error.stack ?? error}`);
      failed = true;
    });
    worker.on('exit', () => {
      clearInterval(watch);
      resolve(failed ? 1 : 0);
    });
  });
  rmSync(out, { recursive: true, force: true });
  return code;
}

if (isMainThread) process.exitCode = await main();
else await fuzz(workerData);
