// Headless Chromium from the system's package, never a browser download.
import { chromium } from 'playwright-core';

export const CHROMIUM_PATH = process.env.TV_CHROMIUM || '/usr/bin/chromium';

export function launchChromium() {
  // Chromium's sandbox cannot run as root; everywhere else it stays on.
  const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
  return chromium.launch({ executablePath: CHROMIUM_PATH, headless: true, args });
}
