import { call } from './call';

export interface FileFilter {
  name: string;
  extensions: string[];
}

export const fileCommands = {
  readBinaryFile: (path: string) => call<string>('file_read_binary_file', { path }),
  writeBinaryFile: (path: string, base64Data: string) => call<string>('file_write_binary_file', { path, base64Data }),
  writeTextFile: (path: string, content: string) => call<string>('file_write_text_file', { path, content }),
  createDirectory: (path: string) => call<boolean>('file_create_directory', { path }),
  exists: (path: string) => call<boolean>('file_exists', { path }),
  openPath: (path: string) => call<boolean>('file_open_path', { path }),
  readDirectory: (path: string) => call<string[]>('file_read_directory', { path }),
  getStats: (path: string) =>
    call<{ size: number; mtime: number; isFile: boolean; isDirectory: boolean; isExecutable?: boolean }>('file_get_stats', { path }),
  copyFile: (src: string, dest: string) => call<boolean>('file_copy_file', { src, dest }),
  deleteFile: (path: string) => call<boolean>('file_delete_file', { path }),
  deleteDirectory: (path: string) => call<boolean>('file_delete_directory', { path }),
  showItemInFolder: (path: string) => call<boolean>('file_show_item_in_folder', { path }),
};

export const dialogCommands = {
  selectFile: () => call<string | null>('effect_select_file'),
  selectFiles: () => call<string[]>('effect_select_files'),
  selectDirectory: () => call<string | null>('effect_select_directory'),
  selectSaveFile: () => call<string | null>('effect_select_save_file'),
  showSaveDialog: (options: { title?: string; defaultPath?: string; filters?: FileFilter[] }) =>
    call<string | null>('dialog_show_save_dialog', { options }),
};

export const windowEffectCommands = {
  restoreWindow: (jieqi: boolean) => call<null>('effect_restore_window', { jieqi }),
  setZoomFactor: (factor: number) => call<null>('effect_set_zoom_factor', { factor }),
  loginWindow: () => call<null>('effect_login_window'),
};
