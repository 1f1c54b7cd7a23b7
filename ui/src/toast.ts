// Short notices at the top of the window.
import { MessagePlugin } from 'tdesign-vue-next';

export const toast = {
  success: (text: string) => void MessagePlugin.success(text),
  error: (text: string) => void MessagePlugin.error(text),
  info: (text: string) => void MessagePlugin.info(text),
  warning: (text: string) => void MessagePlugin.warning(text),
  // A failure the user should read: it stays the given time and can be closed earlier.
  lasting: (text: string, duration: number) => void MessagePlugin.error({ content: text, duration, closeBtn: true }),
  // Long work: the text is read again whenever what it reads changes; the answer closes the notice.
  progress(text: () => string): () => void {
    const shown = MessagePlugin.loading({ content: () => text(), duration: 0 });
    return () => MessagePlugin.close(shown);
  },
};
