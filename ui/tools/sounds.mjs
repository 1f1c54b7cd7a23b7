// The game's sounds, synthesised: each a short mono 16-bit sample list at RATE.
export const RATE = 22050;

// A fixed noise sequence, so every build yields the same files.
function noise(seed) {
  return () => ((seed = (seed * 1103515245 + 12345) >>> 0) / 2147483648 - 1);
}

// A knock of wood on wood: a filtered noise burst over a low decaying tone.
function knock(seconds, pitch, decay, seed) {
  const rnd = noise(seed);
  const out = new Float64Array(Math.round(RATE * seconds));
  let low = 0;
  for (let i = 0; i < out.length; i++) {
    const t = i / RATE;
    low += 0.25 * (rnd() - low);
    out[i] = Math.exp(-t * decay) * (0.6 * low + 0.5 * Math.sin(2 * Math.PI * pitch * t));
  }
  return out;
}

// Notes one after another, each a sine with its overtone under a soft envelope.
function melody(notes, noteSeconds) {
  const per = Math.round(RATE * noteSeconds);
  const out = new Float64Array(per * notes.length + Math.round(RATE * 0.2));
  notes.forEach((freq, n) => {
    for (let i = 0; i < per + RATE * 0.2 && n * per + i < out.length; i++) {
      const t = i / RATE;
      const env = Math.min(1, t * 80) * Math.exp(-t * 6);
      out[n * per + i] += 0.35 * env * (Math.sin(2 * Math.PI * freq * t) +
        0.3 * Math.sin(4 * Math.PI * freq * t));
    }
  });
  return out;
}

function mix(...parts) {
  const out = new Float64Array(Math.max(...parts.map((p) => p.length)));
  for (const p of parts) p.forEach((v, i) => (out[i] += v));
  return out;
}

export const SOUNDS = {
  move: () => knock(0.18, 180, 30, 1),
  capture: () => mix(knock(0.25, 140, 22, 2), knock(0.25, 320, 40, 3)),
  select: () => knock(0.08, 900, 70, 4),
  check: () => melody([880, 660], 0.12),
  checkmate: () => melody([880, 660, 440], 0.16),
  win: () => melody([523, 659, 784, 1047], 0.14),
  lose: () => melody([392, 330, 262], 0.2),
};

// The samples as a WAV file.
export function wav(samples) {
  const data = Buffer.alloc(samples.length * 2);
  samples.forEach((v, i) => data.writeInt16LE(Math.round(Math.max(-1, Math.min(1, v)) * 32000), i * 2));
  const head = Buffer.alloc(44);
  head.write('RIFF', 0);
  head.writeUInt32LE(36 + data.length, 4);
  head.write('WAVEfmt ', 8);
  head.writeUInt32LE(16, 16);
  head.writeUInt16LE(1, 20);
  head.writeUInt16LE(1, 22);
  head.writeUInt32LE(RATE, 24);
  head.writeUInt32LE(RATE * 2, 28);
  head.writeUInt16LE(2, 32);
  head.writeUInt16LE(16, 34);
  head.write('data', 36);
  head.writeUInt32LE(data.length, 40);
  return Buffer.concat([head, data]);
}
