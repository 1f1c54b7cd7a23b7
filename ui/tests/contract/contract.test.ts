import { expect, it } from 'vitest';
import { createFakeNative } from '../fake-native';
import { CONTRACT_CASES } from './cases';

it('FakeNative answers every contract case as the program does', async () => {
  const { shell } = createFakeNative();
  for (const c of CONTRACT_CASES) {
    const outcome = await shell.invoke(c.command, c.args ?? {}).then(
      (value) => ({ value }),
      (error) => ({ error }),
    );
    const label = `${c.command} ${JSON.stringify(c.args ?? {})}`;
    if (c.error !== undefined) expect(outcome, label).toEqual({ error: c.error });
    else if (c.like !== undefined) expect(outcome, label).toMatchObject({ value: c.like });
    else expect(outcome, label).toEqual({ value: c.result });
  }
});
