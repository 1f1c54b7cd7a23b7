// A plain, slow xiangqi move generator written straight from the rules, to check the engine's own.
type Cell = string | null;
const inside = (r: number, c: number) => r >= 0 && r < 10 && c >= 0 && c < 9;
const isRed = (p: string) => p === p.toUpperCase();

export function parseGrid(fen: string): { grid: Cell[][]; red: boolean } {
  const [placement, side] = fen.split(' ');
  const grid = placement.split('/').map((rank) => {
    const cells: Cell[] = [];
    for (const ch of rank) {
      if (/\d/.test(ch)) for (let i = 0; i < Number(ch); i++) cells.push(null);
      else cells.push(ch);
    }
    return cells;
  });
  return { grid, red: side !== 'b' };
}

function pseudo(grid: Cell[][], red: boolean): [number, number, number, number][] {
  const out: [number, number, number, number][] = [];
  const own = (r: number, c: number) => grid[r][c] !== null && isRed(grid[r][c]!) === red;
  const tryAdd = (r: number, c: number, r2: number, c2: number) => {
    if (inside(r2, c2) && !own(r2, c2)) out.push([r, c, r2, c2]);
  };
  const palace = (r: number, c: number) => c >= 3 && c <= 5 && (red ? r >= 7 : r <= 2);
  for (let r = 0; r < 10; r++) {
    for (let c = 0; c < 9; c++) {
      const p = grid[r][c];
      if (!p || isRed(p) !== red) continue;
      const kind = p.toLowerCase();
      if (kind === 'r' || kind === 'c') {
        for (const [dr, dc] of [[1, 0], [-1, 0], [0, 1], [0, -1]]) {
          let screens = 0;
          for (let r2 = r + dr, c2 = c + dc; inside(r2, c2); r2 += dr, c2 += dc) {
            const q = grid[r2][c2];
            if (kind === 'r') {
              if (!q || isRed(q) !== red) out.push([r, c, r2, c2]);
              if (q) break;
            } else if (!q) {
              if (screens === 0) out.push([r, c, r2, c2]);
            } else if (screens++ === 1) {
              if (isRed(q) !== red) out.push([r, c, r2, c2]);
              break;
            }
          }
        }
      } else if (kind === 'n') {
        for (const [dr, dc] of [[2, 1], [2, -1], [-2, 1], [-2, -1], [1, 2], [-1, 2], [1, -2], [-1, -2]]) {
          const lr = Math.abs(dr) === 2 ? r + Math.sign(dr) : r;
          const lc = Math.abs(dc) === 2 ? c + Math.sign(dc) : c;
          if (inside(r + dr, c + dc) && !grid[lr][lc]) tryAdd(r, c, r + dr, c + dc);
        }
      } else if (kind === 'b') {
        for (const [dr, dc] of [[2, 2], [2, -2], [-2, 2], [-2, -2]]) {
          const r2 = r + dr;
          if (!inside(r2, c + dc) || (red ? r2 < 5 : r2 > 4) || grid[r + dr / 2][c + dc / 2]) continue;
          tryAdd(r, c, r2, c + dc);
        }
      } else if (kind === 'a' || kind === 'k') {
        const steps = kind === 'a' ? [[1, 1], [1, -1], [-1, 1], [-1, -1]] : [[1, 0], [-1, 0], [0, 1], [0, -1]];
        for (const [dr, dc] of steps) if (palace(r + dr, c + dc)) tryAdd(r, c, r + dr, c + dc);
      } else if (kind === 'p') {
        const forward = red ? -1 : 1;
        tryAdd(r, c, r + forward, c);
        if (red ? r <= 4 : r >= 5) {
          tryAdd(r, c, r, c - 1);
          tryAdd(r, c, r, c + 1);
        }
      }
    }
  }
  return out;
}

function kingsFaceOrAttacked(grid: Cell[][], red: boolean): boolean {
  let king: [number, number] | null = null;
  for (let r = 0; r < 10; r++) for (let c = 0; c < 9; c++) if (grid[r][c] === (red ? 'K' : 'k')) king = [r, c];
  if (!king) return false;
  const [kr, kc] = king;
  // The other king facing on an open file.
  for (const dr of [1, -1]) {
    for (let r = kr + dr; inside(r, kc); r += dr) {
      const q = grid[r][kc];
      if (!q) continue;
      if (q === (red ? 'k' : 'K')) return true;
      break;
    }
  }
  return pseudo(grid, !red).some(([, , r2, c2]) => r2 === kr && c2 === kc);
}

/** Legal moves as ICCS texts, sorted. */
export function oracleMoves(fen: string): string[] {
  const { grid, red } = parseGrid(fen);
  const name = (r: number, c: number) => 'abcdefghi'[c] + String(9 - r);
  const legal: string[] = [];
  for (const [r, c, r2, c2] of pseudo(grid, red)) {
    const captured = grid[r2][c2];
    grid[r2][c2] = grid[r][c];
    grid[r][c] = null;
    if (!kingsFaceOrAttacked(grid, red)) legal.push(name(r, c) + name(r2, c2));
    grid[r][c] = grid[r2][c2];
    grid[r2][c2] = captured;
  }
  return legal.sort();
}
