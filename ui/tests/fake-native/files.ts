// Files in memory and file dialogs with scripted answers.
import type { FakeNative, Handler } from './types';

const NO_FILE = 'No such file or directory (os error 2)';

function toBase64(bytes: Uint8Array): string {
  let text = '';
  for (const byte of bytes) text += String.fromCharCode(byte);
  return btoa(text);
}

function fromBase64(text: string): Uint8Array {
  let raw: string;
  try {
    raw = atob(text);
  } catch (error) {
    throw `Base64解码失败: ${(error as Error).message}`;
  }
  return Uint8Array.from(raw, (c) => c.charCodeAt(0));
}

export function read(fake: FakeNative, path: string): Uint8Array {
  const bytes = fake.files.get(path);
  if (!bytes) throw NO_FILE;
  return bytes;
}

const folders = new WeakMap<FakeNative, Set<string>>();
const folderSet = (fake: FakeNative) => folders.get(fake) ?? folders.set(fake, new Set()).get(fake)!;
const isFolder = (fake: FakeNative, path: string) =>
  folderSet(fake).has(path) || [...fake.files.keys()].some((f) => f.startsWith(`${path}/`));

export const fileHandlers: Record<string, Handler> = {
  file_read_binary_file: ({ path }, fake) => toBase64(read(fake, path)),
  file_write_binary_file: ({ path, base64Data }, fake) => {
    fake.files.set(path, fromBase64(base64Data));
    return path;
  },
  file_write_text_file: ({ path, content }, fake) => {
    fake.files.set(path, new TextEncoder().encode(content));
    return path;
  },
  file_exists: ({ path }, fake) => fake.files.has(path) || isFolder(fake, path),
  file_create_directory: ({ path }, fake) => {
    folderSet(fake).add(path);
    return true;
  },
  file_open_path: () => true,
  file_show_item_in_folder: () => true,
  file_read_directory: ({ path }, fake) => {
    if (!isFolder(fake, path)) throw NO_FILE;
    const names = [...fake.files.keys()].filter((f) => f.startsWith(`${path}/`)).map((f) => f.slice(path.length + 1).split('/')[0]);
    return [...new Set(names)];
  },
  file_get_stats: ({ path }, fake) => {
    if (isFolder(fake, path)) return { size: 0, mtime: 0, isFile: false, isDirectory: true, isExecutable: false };
    const isExecutable = fake.script.executables.includes(path);
    return { size: read(fake, path).length, mtime: 0, isFile: true, isDirectory: false, isExecutable };
  },
  file_copy_file: ({ src, dest }, fake) => {
    fake.files.set(dest, read(fake, src).slice());
    return true;
  },
  file_delete_file: ({ path }, fake) => {
    if (!fake.files.delete(path)) throw NO_FILE;
    return true;
  },
  file_delete_directory: ({ path }, fake) => {
    if (!isFolder(fake, path)) throw NO_FILE;
    for (const file of [...fake.files.keys()]) if (file.startsWith(`${path}/`)) fake.files.delete(file);
    folderSet(fake).delete(path);
    return true;
  },
  effect_select_file: (_, fake) => fake.script.dialogs.selectFile.shift() ?? null,
  effect_select_files: (_, fake) => fake.script.dialogs.selectFiles.shift() ?? [],
  effect_select_directory: (_, fake) => fake.script.dialogs.selectFile.shift() ?? null,
  effect_select_save_file: (_, fake) => fake.script.dialogs.saveDialog.shift() ?? null,
  dialog_show_save_dialog: (_, fake) => fake.script.dialogs.saveDialog.shift() ?? null,
};
