// Game results in all the forms records carry them, and each format's own form for writing.
export type Outcome = 'red' | 'black' | 'draw' | 'unknown';

const FORMS: [RegExp, Outcome][] = [
  [/^(1-0|1\/0|1:0|红先胜|红胜|2)$/, 'red'],
  [/^(0-1|0\/1|0:1|红先负|黑胜|0)$/, 'black'],
  [/^((1\/2[/-])?1[/-]2|1:2|红先和|和棋|1)$/, 'draw'],
];

// The outcome of a result text, or null when the text is no result at all.
export function readOutcome(text: string | undefined): Outcome | null {
  const value = (text ?? '').trim();
  if (value === '*') return 'unknown';
  return FORMS.find(([form]) => form.test(value))?.[1] ?? null;
}

export const outcomeOf = (text: string | undefined): Outcome => readOutcome(text) ?? 'unknown';

const PGN: Record<Outcome, string> = { red: '1-0', black: '0-1', draw: '1/2-1/2', unknown: '*' };
const DHTMLXQ: Record<Outcome, string | null> = { red: '1:0', black: '0:1', draw: '1:2', unknown: null };

export const pgnResult = (text: string | undefined) => PGN[outcomeOf(text)];
export const dhtmlxqResult = (text: string | undefined) => DHTMLXQ[outcomeOf(text)];
