import { defineConfig, mergeConfig } from 'vitest/config';
import viteConfig from './vite.config.ts';

export default mergeConfig(
  viteConfig,
  defineConfig({
    test: {
      include: ['src/**/*.test.ts', 'tests/{unit,contract,fake-native,doubles}/**/*.test.ts'],
      environment: 'node',
      // The move-generation checks run for seconds on a busy machine; speed is the benchmarks' matter.
      testTimeout: 30000,
    },
  }),
);
