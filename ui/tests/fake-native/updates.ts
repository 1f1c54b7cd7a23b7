// Update and interface-bundle answers and the download's progress events, as scripted.
import type { Handler } from './types';

export const updateHandlers: Record<string, Handler> = {
  updater_check: (_, fake) => structuredClone(fake.script.updateOffer),
  // The download ends `updateDownloadMs` after its progress events.
  updater_download: async ({ version }, fake) => {
    for (const progress of fake.script.updateProgress) fake.emit('app_updater', progress);
    if (fake.script.updateDownloadMs) await new Promise((resolve) => setTimeout(resolve, fake.script.updateDownloadMs));
    return { ok: true, path: `/tmp/tolvane-${version}.deb` };
  },
  web_check: (_, fake) => structuredClone(fake.script.bundleOffer),
  web_download: () => null,
  web_ready: () => null,
};
