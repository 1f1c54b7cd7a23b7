import { call } from './call';

export interface SchemeDocument {
  id: string;
  name: string;
  [member: string]: unknown;
}

export const schemeCommands = {
  list: () => call<SchemeDocument[]>('scheme_list'),
  // `oldId` is null for a new scheme, else the id the scheme was stored under.
  save: (scheme: SchemeDocument, oldId: string | null) => call<SchemeDocument>('scheme_save', { scheme, oldId }),
  remove: (schemeId: string) => call<boolean>('scheme_delete', { schemeId }),
  restoreBuiltin: () => call<number>('scheme_restore_builtin'),
};
