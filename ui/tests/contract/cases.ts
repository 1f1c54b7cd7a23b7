// What the application answers, case by case, in order (later cases see the effects of earlier
// ones), kept in cases.json so that the interface's tests run it on FakeNative and the road test
// on the real program: the fake answers as the program does. `like` matches the members it
// names; `result` all of them.
import cases from './cases.json';

export interface ContractCase {
  command: string;
  args?: Record<string, unknown>;
  result?: unknown;
  like?: unknown;
  error?: string;
}

export const CONTRACT_CASES: ContractCase[] = cases;
