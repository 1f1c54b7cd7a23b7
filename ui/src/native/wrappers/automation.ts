import { call } from './call';

type Options = Record<string, unknown>;
type Ok = { ok: boolean };

export const automationCommands = {
  moveMouseMove: (options: Options) => call<Ok>('automation_move_mouse_move', { options }),
  sendMessageMove: (options: Options) => call<Ok>('automation_send_message_move', { options }),
  moveMouseClick: (options: Options) => call<Ok>('automation_move_mouse_click', { options }),
  sendMessage: (options: Options) => call<Ok>('automation_send_message', { options }),
  matchImage: (options: Options) =>
    call<{ found: boolean; matches: { x: number; y: number }[] }>('automation_match_image', { options }),
  postMessage: (options: Options) => call<Ok>('automation_post_message', { options }),
  findMessageBox: (options: Options) => call<{ hwnd: number } | null>('automation_find_message_box', { options }),
  clickMessageBoxButton: (options: Options) =>
    call<{ clicked: boolean }>('automation_click_message_box_button', { options }),
  hasMessageBox: (options: Options) => call<boolean>('automation_has_message_box', { options }),
  clearTemplateCache: () => call<Ok>('automation_clear_template_cache'),
};
