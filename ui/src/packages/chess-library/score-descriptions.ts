// What the marking scores of the books mean.
const DESCRIPTIONS: Record<number, string> = {
  70345: '最高分',
  32767: '手工精修招法。',
  2137: '若非当前局面的最高分，则表示可能延伸不足，或者是当前局面非最佳招法。若为当前局面的最高分，则说明该招法暂且未发现明显的问题。',
  1008: '对打测试自动延伸的招法。',
  1: '手工补和棋延伸。',
};

export const bookScoreDescription = (score: number) => DESCRIPTIONS[score] ?? '未定义的 vscore 值';
