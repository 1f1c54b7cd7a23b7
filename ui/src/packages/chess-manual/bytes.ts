// Bounds-checked reading of binary record files: a length that runs past the data is an error,
// never a read of whatever lies beyond.
export const TRUNCATED = '棋谱文件数据不完整';

export function requireBytes(data: unknown): Uint8Array {
  if (!(data instanceof Uint8Array)) throw new Error('请传递Uint8Array数据');
  return data;
}

export function slice(data: Uint8Array, at: number, length: number): Uint8Array {
  if (at < 0 || length < 0 || at + length > data.length) throw new Error(TRUNCATED);
  return data.subarray(at, at + length);
}

export const byteAt = (data: Uint8Array, at: number) => slice(data, at, 1)[0];

export function uint32(data: Uint8Array, at: number): number {
  const b = slice(data, at, 4);
  return (b[0] | (b[1] << 8) | (b[2] << 16) | (b[3] << 24)) >>> 0;
}

export const uint32Bytes = (n: number) => [n & 255, (n >>> 8) & 255, (n >>> 16) & 255, (n >>> 24) & 255];
