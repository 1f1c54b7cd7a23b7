// Short notices at the top of the window.
import { MessagePlugin } from 'tdesign-vue-next';

export const toast = {
  success: (text: string) => void MessagePlugin.success(text),
  error: (text: string) => void MessagePlugin.error(text),
  info: (text: string) => void MessagePlugin.info(text),
};
