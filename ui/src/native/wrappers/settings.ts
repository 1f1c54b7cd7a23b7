import { call } from './call';

export const settingsCommands = {
  get: () => call<Record<string, unknown>>('setting_get'),
  // `data` is the whole settings document; the store keeps it member by member.
  update: (data: Record<string, unknown>) => call<boolean>('setting_update', { data }),
};
