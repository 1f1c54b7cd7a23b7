// GBK text of the binary record formats: decoded by the platform, encoded through a reverse table
// built once from the decoder.
let reverse: Map<string, number> | null = null;

function reverseTable(): Map<string, number> {
  if (reverse) return reverse;
  const decoder = new TextDecoder('gbk');
  const table = new Map<string, number>();
  const pair = new Uint8Array(2);
  for (let lead = 129; lead <= 254; lead++) {
    for (let trail = 64; trail <= 254; trail++) {
      if (trail === 127) continue;
      pair[0] = lead;
      pair[1] = trail;
      const char = decoder.decode(pair);
      if (char.length === 1 && char !== '\ufffd' && !table.has(char)) table.set(char, (lead << 8) | trail);
    }
  }
  return (reverse = table);
}

export const decodeGbk = (bytes: Uint8Array) => new TextDecoder('gbk').decode(bytes);

// A character without a GBK code becomes "?".
export function encodeGbk(text: string): Uint8Array {
  const table = reverseTable();
  const out: number[] = [];
  for (const char of text) {
    const code = char.codePointAt(0)!;
    if (code < 128) out.push(code);
    else {
      const gbk = table.get(char);
      if (gbk === undefined) out.push(63);
      else out.push(gbk >> 8, gbk & 255);
    }
  }
  return Uint8Array.from(out);
}

// The GBK bytes of the text's first characters that fit in `max` bytes.
export function encodeGbkCut(text: string, max: number): Uint8Array {
  const out: number[] = [];
  for (const char of text) {
    const code = encodeGbk(char);
    if (out.length + code.length > max) break;
    out.push(...code);
  }
  return Uint8Array.from(out);
}
