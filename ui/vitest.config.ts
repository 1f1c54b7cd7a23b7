import { defineConfig, mergeConfig } from 'vitest/config';
import viteConfig from './vite.config.ts';

export default mergeConfig(
  viteConfig,
  defineConfig({
    test: {
      include: ['src/**/*.test.ts', 'tests/{unit,contract,fake-native,doubles}/**/*.test.ts'],
      environment: 'node',
      // The machine is shared with every other test: the exhaustive move-generation cases (a second
      // alone) and a page's first mount have been seen taking over 30 s there.
      testTimeout: 60000,
      // The set-up hooks mount pages and read the settings, as slow as a test on a busy machine.
      hookTimeout: 60000,
    },
  }),
);
