import { call } from './call';

// The product code of update and interface-bundle queries.
export const PRODUCT_CODE = 'deduruv-idozo';

export interface UpdateOffer {
  available?: boolean;
  version?: string;
  date?: string;
  body?: string;
  downloadUrl?: string;
  forceUpdate?: boolean;
  files?: unknown;
}

export interface BundleOffer {
  available: boolean;
  version: string;
  downloadUrl: string;
  changelog: string;
}

export const updateCommands = {
  check: (serviceBase: string) =>
    call<UpdateOffer>('updater_check', { url: `${serviceBase}/api/app-versions/latest/${PRODUCT_CODE}` }),
  download: (url: string, version: string) => call<{ ok: boolean; path: string }>('updater_download', { url, version }),
  webCheck: (serviceBase: string) =>
    call<BundleOffer>('web_check', { url: `${serviceBase}/api/web-bundles/latest/${PRODUCT_CODE}` }),
  webDownload: (url: string, version: string) => call<null>('web_download', { url, version }),
  webReady: () => call<null>('web_ready'),
};
