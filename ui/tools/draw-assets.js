// Drawn inside a Chromium page: every image of the interface as PNG data URLs, keyed by path.
// Runs in the browser, so it is plain script with no imports.
async function drawAssets(skins) {
  const SERIF = '"Noto Serif CJK SC", serif';
  await document.fonts.load(`bold 40px ${SERIF}`, '帅仕相马车炮兵将士象砲卒楚河汉界揭');
  const out = {};
  const canvas = (w, h) => {
    const c = document.createElement('canvas');
    c.width = w;
    c.height = h;
    return [c, c.getContext('2d')];
  };
  // A fixed pseudo-random sequence, so the wood grain is the same on every build.
  const random = (seed) => () => ((seed = (seed * 1103515245 + 12345) >>> 0) / 4294967296);

  const BOARD_STYLES = [
    { paper: ['#f2d7a0', '#e2b877'], line: '#5a3b1c', grain: 0.05 },
    { paper: ['#f4e6c8', '#ead6ae'], line: '#4a3a2a', grain: 0.0 },
    { paper: ['#f3dfb6', '#dcc08a'], line: '#6b4a26', grain: 0.08 },
    { paper: ['#d9b98a', '#c49a66'], line: '#4b2e14', grain: 0.03 },
    { paper: ['#cfe3c4', '#a9c99a'], line: '#2e4a2a', grain: 0.02 },
    { paper: ['#3a3a3a', '#1f1f1f'], line: '#d8c8a0', grain: 0.02 },
    { paper: ['#e6ddd0', '#d2c6b4'], line: '#6a6056', grain: 0.0 },
    { paper: ['#e8b874', '#c98c45'], line: '#4a2a0c', grain: 0.1, frame: '#7a3e12' },
    { paper: ['#e9c085', '#c8904e'], line: '#3f2308', grain: 0.12, frame: '#5c2f0e' },
    { paper: ['#eac58e', '#cf9a5a'], line: '#43260b', grain: 0.12, frame: '#6b3a14' },
  ];

  skins.boards.forEach((skin, i) => {
    const style = BOARD_STYLES[i];
    const w = Math.round(skin.offsetX * 2 + skin.gridWidth * 8);
    const h = Math.round(skin.offsetY * 2 + skin.gridHeight * 9);
    const [c, g] = canvas(w, h);
    const paper = g.createLinearGradient(0, 0, w, h);
    paper.addColorStop(0, style.paper[0]);
    paper.addColorStop(1, style.paper[1]);
    g.fillStyle = paper;
    g.fillRect(0, 0, w, h);
    const rnd = random(i + 1);
    for (let y = 0; y < h && style.grain > 0; y += 3) {
      g.fillStyle = `rgba(90,50,10,${(rnd() * style.grain).toFixed(3)})`;
      g.fillRect(0, y, w, 1 + Math.floor(rnd() * 2));
    }
    if (style.frame) {
      g.strokeStyle = style.frame;
      g.lineWidth = Math.min(skin.offsetX, skin.offsetY) * 0.35;
      g.strokeRect(g.lineWidth / 2, g.lineWidth / 2, w - g.lineWidth, h - g.lineWidth);
    }
    const x = (col) => skin.offsetX + col * skin.gridWidth;
    const y = (row) => skin.offsetY + row * skin.gridHeight;
    const line = (x1, y1, x2, y2) => {
      g.beginPath();
      g.moveTo(x1, y1);
      g.lineTo(x2, y2);
      g.stroke();
    };
    g.strokeStyle = style.line;
    g.lineWidth = 3;
    g.strokeRect(x(0) - 5, y(0) - 5, x(8) - x(0) + 10, y(9) - y(0) + 10);
    g.lineWidth = 1.2;
    for (let row = 0; row < 10; row++) line(x(0), y(row), x(8), y(row));
    for (let col = 0; col < 9; col++) {
      if (col === 0 || col === 8) line(x(col), y(0), x(col), y(9));
      else {
        line(x(col), y(0), x(col), y(4));
        line(x(col), y(5), x(col), y(9));
      }
    }
    for (const top of [0, 7]) {
      line(x(3), y(top), x(5), y(top + 2));
      line(x(5), y(top), x(3), y(top + 2));
    }
    const mark = (col, row) => {
      const d = 4, l = 9;
      for (const sx of [-1, 1]) {
        if ((sx < 0 && col === 0) || (sx > 0 && col === 8)) continue;
        for (const sy of [-1, 1]) {
          const px = x(col) + sx * d, py = y(row) + sy * d;
          line(px, py, px + sx * l, py);
          line(px, py, px, py + sy * l);
        }
      }
    };
    for (const row of [2, 7]) for (const col of [1, 7]) mark(col, row);
    for (const row of [3, 6]) for (let col = 0; col < 9; col += 2) mark(col, row);
    g.fillStyle = style.line;
    g.font = `bold ${Math.round(skin.gridHeight * 0.55)}px ${SERIF}`;
    g.textAlign = 'center';
    g.textBaseline = 'middle';
    const riverY = (y(4) + y(5)) / 2;
    ['楚', '河', '汉', '界'].forEach((ch, k) => g.fillText(ch, x([1.5, 2.5, 5.5, 6.5][k]), riverY));
    out[`images/game/skin/board/${skin.name}/board.png`] = c.toDataURL('image/png');
  });

  const PIECE_STYLES = [
    { face: ['#fbe7bd', '#e9c98a'], rim: '#a8773a', red: '#c8161d', black: '#1a1a1a' },
    { face: ['#e3f4e6', '#9fd1ad'], rim: '#5f9c70', red: '#b3121b', black: '#14392a', gloss: true },
    { face: ['#f6d9a3', '#c98f48'], rim: '#6e4318', red: '#c0141c', black: '#201309', drum: true },
    { face: ['#ffffff', '#e8e8e8'], rim: '#444444', red: '#d10f19', black: '#000000', ring: true },
    { face: ['#f7e1b5', '#dfb879'], rim: '#8b5a2b', red: '#a50f15', black: '#2a1a0a', ring: true },
    { face: ['#f1e4cc', '#d6bf98'], rim: '#7a6040', red: '#b8232a', black: '#2b2b2b' },
    { face: ['#f4f8ff', '#c9d8ee'], rim: '#7c8fb0', red: '#d4202a', black: '#15223a', gloss: true },
    { face: ['#fff6e6', '#f0d6b0'], rim: '#b08a5a', red: '#e0222c', black: '#202020', gloss: true },
    { face: ['#f9dca6', '#e0a95c'], rim: '#9a5a1e', red: '#b5171e', black: '#1c1208', drum: true },
    { face: ['#efe2c6', '#b99b6b'], rim: '#5a4224', red: '#9e1218', black: '#161008', ring: true },
  ];
  const GLYPHS = {
    w: { k: '帅', a: '仕', b: '相', n: '马', r: '车', c: '炮', p: '兵' },
    b: { k: '将', a: '士', b: '象', n: '马', r: '车', c: '砲', p: '卒' },
  };
  const size = 110;
  skins.pieces.forEach((skin, i) => {
    const style = PIECE_STYLES[i];
    for (const name of skins.pieceNames) {
      const [c, g] = canvas(size, size);
      const r = size / 2 - 4, cx = size / 2, cy = size / 2 - (style.drum ? 3 : 0);
      g.shadowColor = 'rgba(0,0,0,0.35)';
      g.shadowBlur = 4;
      g.shadowOffsetY = 2;
      if (style.drum) {
        g.fillStyle = style.rim;
        g.beginPath();
        g.arc(cx, cy + 6, r, 0, Math.PI * 2);
        g.fill();
      }
      const face = g.createRadialGradient(cx - r / 3, cy - r / 3, r / 6, cx, cy, r);
      face.addColorStop(0, style.face[0]);
      face.addColorStop(1, style.face[1]);
      g.fillStyle = face;
      g.beginPath();
      g.arc(cx, cy, r, 0, Math.PI * 2);
      g.fill();
      g.shadowColor = 'transparent';
      g.lineWidth = 3;
      g.strokeStyle = style.rim;
      g.stroke();
      const ink = name[0] === 'w' ? style.red : style.black;
      g.lineWidth = style.ring ? 2.5 : 1.5;
      g.strokeStyle = ink;
      g.beginPath();
      g.arc(cx, cy, r - 8, 0, Math.PI * 2);
      g.stroke();
      if (style.gloss) {
        const gloss = g.createLinearGradient(0, cy - r, 0, cy);
        gloss.addColorStop(0, 'rgba(255,255,255,0.55)');
        gloss.addColorStop(1, 'rgba(255,255,255,0)');
        g.fillStyle = gloss;
        g.beginPath();
        g.ellipse(cx, cy - r / 2, r * 0.7, r * 0.4, 0, 0, Math.PI * 2);
        g.fill();
      }
      g.fillStyle = ink;
      g.font = `bold ${Math.round(r * 1.1)}px ${SERIF}`;
      g.textAlign = 'center';
      g.textBaseline = 'middle';
      g.fillText(GLYPHS[name[0]][name[1]], cx, cy + r * 0.06);
      out[`images/game/skin/piece/${skin.name}/${name}.png`] = c.toDataURL('image/png');
    }
  });

  const sprite = (name, draw) => {
    const [c, g] = canvas(size, size);
    draw(g);
    out[`images/game/board/${name}.png`] = c.toDataURL('image/png');
  };
  const corners = (g, colour, inset, len) => {
    g.strokeStyle = colour;
    g.lineWidth = 5;
    for (const [sx, sy] of [[0, 0], [1, 0], [0, 1], [1, 1]]) {
      const px = sx ? size - inset : inset, py = sy ? size - inset : inset;
      const dx = sx ? -len : len, dy = sy ? -len : len;
      g.beginPath();
      g.moveTo(px + dx, py);
      g.lineTo(px, py);
      g.lineTo(px, py + dy);
      g.stroke();
    }
  };
  sprite('selection', (g) => corners(g, '#1e88e5', 4, 26));
  sprite('from', (g) => {
    g.strokeStyle = 'rgba(30,136,229,0.9)';
    g.lineWidth = 4;
    g.setLineDash([8, 6]);
    g.beginPath();
    g.arc(size / 2, size / 2, size / 2 - 8, 0, Math.PI * 2);
    g.stroke();
  });
  sprite('to', (g) => corners(g, '#e53935', 4, 22));
  sprite('path_go', (g) => {
    g.fillStyle = 'rgba(46,125,50,0.8)';
    g.beginPath();
    g.arc(size / 2, size / 2, 12, 0, Math.PI * 2);
    g.fill();
  });

  const [c, g] = canvas(256, 256);
  const disc = g.createRadialGradient(100, 90, 20, 128, 128, 124);
  disc.addColorStop(0, '#e8423f');
  disc.addColorStop(1, '#9e1218');
  g.fillStyle = disc;
  g.beginPath();
  g.arc(128, 128, 122, 0, Math.PI * 2);
  g.fill();
  g.strokeStyle = '#f6d38a';
  g.lineWidth = 8;
  g.beginPath();
  g.arc(128, 128, 104, 0, Math.PI * 2);
  g.stroke();
  g.fillStyle = '#fff4dc';
  g.font = `bold 140px ${SERIF}`;
  g.textAlign = 'center';
  g.textBaseline = 'middle';
  g.fillText('揭', 128, 136);
  out['logo.png'] = c.toDataURL('image/png');
  return out;
}
