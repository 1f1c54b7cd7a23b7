// The application's commands with the keys of their arguments, as the native router checks them.
export type ArgType =
  | 'text' | 'integer' | 'unsigned' | 'number' | 'boolean' | 'value' | 'integers' | 'texts' | 'values' | 'bytes';

// A key ending in "?" may be absent or null.
type Spec = Record<string, ArgType>;

const path: Spec = { path: 'text' };
const options: Spec = { options: 'value' };
const params: Spec = { params: 'value' };
const hwnd: Spec = { hwnd: 'integer' };
const download: Spec = { url: 'text', version: 'text' };

export const COMMANDS: Record<string, Spec> = {
  web_ready: {}, web_check: { url: 'text' }, web_download: download,
  updater_check: { url: 'text' }, updater_download: download,
  setting_get: {}, setting_update: { data: 'value' },
  dialog_show_save_dialog: { 'options?': 'value' },
  effect_restore_window: { 'jieqi?': 'boolean' }, effect_login_window: {},
  effect_set_zoom_factor: { factor: 'number' }, effect_select_directory: {},
  effect_select_save_file: {}, effect_select_files: {}, effect_select_file: {},
  file_show_item_in_folder: path, file_get_stats: path, file_read_directory: path,
  file_get_file_name: path, file_delete_directory: path, file_delete_file: path,
  file_write_binary_file: { path: 'text', base64Data: 'text' },
  file_copy_file: { src: 'text', dest: 'text' }, file_read_json_file: path,
  file_write_json_file: { path: 'text', data: 'value' },
  file_write_text_file: { path: 'text', content: 'text' }, file_read_binary_file: path,
  file_create_directory: path, file_exists: path, file_open_path: path,
  file_join_path: { base: 'text', relative: 'text' },
  os_get_install_dir: {}, os_get_memory_total: {}, os_sleep: { ms: 'unsigned' }, os_get_log_dir: {},
  os_validate_window: options, os_is_window_elevated: hwnd, os_is_elevated: {},
  os_window_exists: hwnd, os_get_float_width: {}, os_get_window_state: {},
  os_save_window_state: { floatMode: 'boolean', floatBoardVisible: 'boolean', chromeHeight: 'number' },
  os_set_window_size: { width: 'number', height: 'number' }, os_get_window_size: {},
  os_set_always_on_top: { flag: 'boolean' }, os_get_window_at_mouse: {},
  os_open_external: { url: 'text' }, os_exit: {}, os_get_extra_resources: {},
  os_get_window_icons: { hwnds: 'integers' }, os_get_alt_tab_windows: {},
  os_write_clipboard: { content: 'text' }, os_capture_screen: { 'options?': 'value' },
  os_get_windows: {}, os_get_settings: {},
  wgc_session_acquire: hwnd, wgc_session_release: hwnd,
  engine_refresh: {}, engine_is_alive: {}, engine_send: { command: 'text' }, engine_destroy: {},
  engine_start: { engineConfig: 'value' }, engine_probe: path, engine_save_batch: { engines: 'values' },
  engine_list: {},
  manual_batch_delete: { ids: 'texts' }, manual_batch_create: { manuals: 'values' }, manual_list: {},
  manual_get: { id: 'text' }, manual_delete: { id: 'text' }, manual_update: { id: 'text', updates: 'value' },
  manual_create: { manual: 'value' },
  book_refresh: {}, book_warmup: { filePath: 'text' }, book_clear_cache: {}, book_get_stats: params,
  book_query: params, book_query_position: params, book_set_config: { config: 'value' },
  book_get_config: {}, book_save_batch: { libraries: 'values' }, book_list: {},
  scheme_restore_builtin: {}, scheme_delete: { schemeId: 'text' },
  scheme_save: { scheme: 'value', 'oldId?': 'text' }, scheme_list: {},
  automation_clear_template_cache: {}, automation_match_image: options,
  automation_has_message_box: options, automation_click_message_box_button: options,
  automation_find_message_box: options, automation_move_mouse_move: options,
  automation_send_message_move: options, automation_move_mouse_click: options,
  automation_post_message: options, automation_send_message: options,
  detect_set_server: { mode: 'text' }, detect_detect_board_file: { path: 'text', 'options?': 'value' },
  detect_detect_board: { image: 'bytes', 'options?': 'value' }, detect_cell_features: params,
  detect_board_picker: params, detect_board_probe: params, detect_set_board_rect: params,
  detect_recognize_frame: params, detect_capture_frame: params,
};
