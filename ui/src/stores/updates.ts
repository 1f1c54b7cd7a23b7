// Newer versions of the application: the check when the title bar mounts and the checks by hand,
// the confirmation and found dialogs, the download with its progress, the title bar's tag, and
// the interface bundle check.
import { defineStore } from 'pinia';
import { MessagePlugin } from 'tdesign-vue-next';
import { computed, reactive, ref } from 'vue';
import { SERVICE_BASE } from '../build-settings';
import { onUpdaterProgress, type UpdaterProgress } from '../native/events';
import { systemCommands, updateCommands, type UpdateOffer } from '../native/wrappers';
import { useSettingsStore } from './settings';
import { versionInfo, type VersionInfo } from './update-offer';

export const UPDATE_STATUS = { error: -1, available: 1, none: 2, downloading: 3, downloaded: 4 } as const;
const CLOSE_AFTER_MS = 2000;

export const useUpdateStore = defineStore('updates', () => {
  const settings = useSettingsStore();
  const latest = reactive({ available: false, versionInfo: null as VersionInfo | null, forceUpdate: false, downloadUrl: '' });
  // The dialog open: the confirmation ('confirm'), the plain one of a check by hand ('found'), or none.
  const dialog = ref<'confirm' | 'found' | null>(null);
  const progressOpen = ref(false);
  const progress = reactive({ status: 0, desc: '准备下载...', percent: 0, totalSize: 0, transferredSize: 0 });
  let listening: Promise<unknown> | undefined;

  function remember(offer: UpdateOffer) {
    latest.versionInfo = versionInfo(offer);
    latest.forceUpdate = offer.forceUpdate === true;
    latest.downloadUrl = offer.downloadUrl ?? '';
  }

  function onProgress(event: UpdaterProgress) {
    progress.status = Number(event.status);
    progress.desc = event.desc ?? progress.desc;
    if (progress.status === UPDATE_STATUS.downloading) {
      progress.percent = event.percentNumber ?? 0;
      if (event.totalSize !== undefined) progress.totalSize = event.totalSize;
      if (event.transferredSize !== undefined) progress.transferredSize = event.transferredSize;
    }
    if (progress.status === UPDATE_STATUS.downloaded) progress.percent = 100;
  }

  async function checkAtStart() {
    let offer: UpdateOffer;
    try {
      offer = await updateCommands.check(SERVICE_BASE);
    } catch (error) {
      console.error('检查更新失败:', error);
      return;
    }
    const forced = offer?.forceUpdate === true;
    if (!offer?.available || (!forced && offer.version === settings.app.ignoreVersion)) return;
    remember(offer);
    latest.available = true;
    dialog.value = 'confirm';
  }

  // Downloads the remembered version; says whether it went through.
  async function download(): Promise<boolean> {
    listening ??= onUpdaterProgress(onProgress).catch((error) => {
      listening = undefined;
      console.error('更新进度监听失败:', error);
    });
    await listening;
    Object.assign(progress, { status: 0, desc: '准备下载...', percent: 0, totalSize: 0, transferredSize: 0 });
    progressOpen.value = true;
    try {
      await updateCommands.download(latest.downloadUrl, latest.versionInfo!.version);
    } catch (error) {
      console.error('下载更新失败:', error);
      progressOpen.value = false;
      return false;
    }
    settings.app.ignoreVersion = null;
    latest.available = false;
    setTimeout(() => (progressOpen.value = false), CLOSE_AFTER_MS);
    return true;
  }

  async function updateFromConfirm() {
    dialog.value = null;
    if (await download()) return;
    void MessagePlugin.error('下载更新失败，请稍后重试。');
    if (latest.forceUpdate) dialog.value = 'confirm';
  }

  // The progress dialog has no buttons and ignores Escape, so a failed download closes it from
  // either check by hand.
  async function updateFromFound() {
    dialog.value = null;
    if (!(await download())) void MessagePlugin.error('更新包下载失败请稍后重试');
  }

  function ignoreVersion() {
    settings.app.ignoreVersion = latest.versionInfo?.version ?? null;
    latest.available = false;
    dialog.value = null;
  }

  // A check asked for from the settings dialog or the help menu.
  async function checkByHand(from: 'settings' | 'help') {
    void MessagePlugin.info('正在检查更新...');
    let offer: UpdateOffer;
    try {
      offer = await updateCommands.check(SERVICE_BASE);
    } catch (error) {
      console.error('检查更新失败:', error);
      void MessagePlugin.error('检查更新失败，请稍后重试。');
      return;
    }
    if (!offer?.available) {
      void MessagePlugin.success(`当前已是最新版本（v${settings.app.version ?? ''}）`);
      return;
    }
    remember(offer);
    dialog.value = latest.forceUpdate && from === 'settings' ? 'confirm' : 'found';
  }

  // Whether a dialog is open, for its v-model; a forced confirmation does not close.
  const dialogModel = (kind: 'confirm' | 'found') =>
    computed({
      get: () => dialog.value === kind,
      set: (open: boolean) => {
        if (!open && !(kind === 'confirm' && latest.forceUpdate)) dialog.value = null;
      },
    });

  const exit = () => systemCommands.exit().catch((error) => console.error('退出失败:', error));

  // At title-bar mount: confirm the running interface bundle, look for an update, then for a newer bundle.
  async function startChecks() {
    try {
      await updateCommands.webReady();
    } catch (error) {
      console.error('[WebBundle] 前端包确认失败:', error);
    }
    await checkAtStart();
    try {
      const bundle = await updateCommands.webCheck(SERVICE_BASE);
      if (bundle?.available) await updateCommands.webDownload(bundle.downloadUrl, bundle.version);
    } catch (error) {
      console.error('[WebBundle] 前端包检查失败:', error);
    }
  }

  return {
    latest, dialog, progressOpen, progress, checkAtStart, checkByHand, updateFromConfirm, updateFromFound,
    ignoreVersion, exit, startChecks, dialogModel,
  };
});
