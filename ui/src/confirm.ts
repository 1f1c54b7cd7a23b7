// A yes-or-no question in a dialog of the component kit; closing it counts as no.
import { DialogPlugin } from 'tdesign-vue-next';

export function confirm(text: string): Promise<boolean> {
  return new Promise((resolve) => {
    const dialog = DialogPlugin.confirm({
      header: text,
      onConfirm: () => (dialog.destroy(), resolve(true)),
      onClose: () => (dialog.destroy(), resolve(false)),
    });
  });
}
