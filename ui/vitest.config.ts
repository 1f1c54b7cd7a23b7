import { defineConfig, mergeConfig } from 'vitest/config';
import viteConfig from './vite.config.ts';

export default mergeConfig(
  viteConfig,
  defineConfig({
    test: {
      include: ['src/**/*.test.ts', 'tests/{unit,contract,fake-native,doubles}/**/*.test.ts'],
      environment: 'node',
      // The machine is shared: the exhaustive move-generation cases take several seconds when it is busy.
      testTimeout: 30000,
      // The set-up hooks mount pages and read the settings, as slow as a test on a busy machine.
      hookTimeout: 30000,
    },
  }),
);
