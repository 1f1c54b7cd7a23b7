// Update and interface-bundle answers and the download's progress events, as scripted.
import type { Handler } from './types';

export const updateHandlers: Record<string, Handler> = {
  updater_check: (_, fake) => structuredClone(fake.script.updateOffer),
  updater_download: ({ version }, fake) => {
    for (const progress of fake.script.updateProgress) fake.emit('app_updater', progress);
    return { ok: true, path: `/tmp/tolvane-${version}.deb` };
  },
  web_check: (_, fake) => structuredClone(fake.script.bundleOffer),
  web_download: () => null,
  web_ready: () => null,
};
