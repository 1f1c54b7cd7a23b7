// The help menu's contact actions. The group address comes from the remote service, so only an
// http or https address is handed to the system browser.
import { MessagePlugin } from 'tdesign-vue-next';
import { clipboard, systemCommands } from '../../native/wrappers';
import type { ContactValues } from '../../remote/service';

export function isWebAddress(url: unknown): url is string {
  if (typeof url !== 'string') return false;
  try {
    return ['http:', 'https:'].includes(new URL(url).protocol);
  } catch {
    return false;
  }
}

export async function openAddress(url: string) {
  try {
    await systemCommands.openExternal(url);
  } catch (error) {
    void MessagePlugin.error(`打开链接失败：${(error as Error).message}`);
  }
}

export async function copyDeveloperContact(contact: ContactValues) {
  try {
    await clipboard.writeText(contact.developerWechat!);
    void MessagePlugin.success(`开发者微信已复制：${contact.developerWechat}`);
  } catch (error) {
    void MessagePlugin.error(`复制失败：${(error as Error).message}`);
  }
}

export async function joinGroup(contact: ContactValues) {
  if (isWebAddress(contact.qqGroupUrl)) return openAddress(contact.qqGroupUrl);
  if (contact.qqGroupUrl) console.warn('用户群链接不是网页地址，未打开:', contact.qqGroupUrl);
  if (contact.qqGroup) void MessagePlugin.info(`用户群号：${contact.qqGroup}`);
}
