// How a line's score is shown: a mate as the moves to it, centipawns with their sign.
export function scoreText(score: number, mate?: number): string {
  if (mate !== undefined) return mate > 0 ? `杀${mate}` : `被杀${-mate}`;
  return score > 0 ? `+${score}` : String(score);
}
