// What the update dialogs show of an update answer, and how the release notes are laid out.
import type { UpdateOffer } from '../native/wrappers';

export interface VersionInfo {
  version: string;
  releaseDate: string;
  releaseNotes: string;
  fileSize: string;
}

export function versionInfo(offer: UpdateOffer): VersionInfo {
  const body = offer.body as unknown;
  const notes = typeof body === 'string' ? body : Array.isArray(body) ? body.map((n) => String(n?.note ?? '')).join('\n') : '';
  const files = offer.files as { size?: number } | { size?: number }[] | undefined;
  const size = (Array.isArray(files) ? files[0] : files)?.size;
  return {
    version: offer.version ?? '',
    releaseDate: offer.date ? new Date(offer.date).toLocaleDateString('zh-CN') : '',
    releaseNotes: notes,
    fileSize: typeof size === 'number' ? `${(size / 1048576).toFixed(1)} MB` : '',
  };
}

export type NoteLine = { kind: 'heading' | 'item' | 'text'; text: string };

// "### " lines are headings and "- " lines list items; the rest stays as lines of text.
export function noteLines(notes: string): NoteLine[] {
  return notes.split(/\r?\n/).map((line) => {
    if (line.startsWith('### ')) return { kind: 'heading', text: line.slice(4) };
    if (line.startsWith('- ')) return { kind: 'item', text: line.slice(2) };
    return { kind: 'text', text: line };
  });
}

export const megabytes = (bytes: number) => `${(bytes / 1048576).toFixed(1)} MB`;
