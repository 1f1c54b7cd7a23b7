// What a search is limited by: the active time scheme, or a depth when it names no limit.
import type { TimeScheme } from '../stores/settings-document';

export const ANALYSIS_DEPTH = 18;

export function schemeSearchOptions(scheme: TimeScheme, purpose: 'analysis' | 'rating'): { depth?: number; movetime?: number } {
  const options: { depth?: number; movetime?: number } = {};
  if (scheme.searchFlags & 1) options.depth = scheme.searchDepth;
  if (scheme.searchFlags & 2) options.movetime = scheme.searchTime;
  if (options.depth === undefined && options.movetime === undefined) {
    options.depth = purpose === 'analysis' ? ANALYSIS_DEPTH : scheme.searchDepth;
  }
  return options;
}
