// After a game, finds the client's restart button by its template images and clicks it.
import { createLogger, type Logger } from '../chess-shared';
import type { automationCommands } from '../../native/wrappers/automation';
import type { TargetWindow } from './adapters';
import { BridgePlugin, type BridgeContext } from './bridge-plugin';
import type { SyncEvent } from './sync-types';

const ATTEMPT_EVERY = 1000;
const CLICK_GAP = 50;

export interface AutoRestartOptions {
  automationApi: Pick<typeof automationCommands, 'matchImage' | 'moveMouseClick' | 'sendMessage'>;
  target: TargetWindow;
  logger?: Logger;
  now?: () => number;
  sleep?: (ms: number) => Promise<unknown>;
}

export class AutoRestartPlugin extends BridgePlugin {
  private readonly log: Logger;
  private readonly now: () => number;
  private readonly sleep: (ms: number) => Promise<unknown>;
  private attempting = false;
  private lastAttempt = -Infinity;

  constructor(private readonly options: AutoRestartOptions) {
    super('AutoRestartPlugin');
    this.log = options.logger ?? createLogger();
    this.now = options.now ?? Date.now;
    this.sleep = options.sleep ?? ((ms) => new Promise((resolve) => setTimeout(resolve, ms)));
  }

  onSync(context: BridgeContext, event: SyncEvent) {
    const restart = context.config.autoRestart;
    const templates = (restart?.templates ?? []).filter((t) => t.png);
    const { target } = this.options;
    if (!restart?.enabled || this.attempting || !templates.length || !(target.hwnd || target.title)) return;
    if (event.event === 'move' || event.event === 'undo') return;
    if (event.event === 'newGame') this.lastAttempt = -Infinity;
    const now = this.now();
    if (now - this.lastAttempt < ATTEMPT_EVERY) return;
    this.lastAttempt = now;
    this.attempting = true;
    const templateImages = templates.map((t, index) => ({
      name: 'tpl' + index,
      base64: t.png,
      ...((t.w ?? 0) > 0 && (t.h ?? 0) > 0 ? { region: { x: t.x, y: t.y, w: t.w, h: t.h, baseWidth: t.baseWidth, baseHeight: t.baseHeight } } : {}),
    }));
    const simulate = context.config.interactMode === 'simulation_click';
    void this.attempt(templateImages, restart.schemeId, simulate).finally(() => (this.attempting = false));
  }

  private async attempt(templateImages: unknown[], schemeId: string | undefined, simulate: boolean) {
    const { automationApi, target } = this.options;
    try {
      const found = await automationApi.matchImage({ hwnd: target.hwnd, templateImages, schemeId });
      const matches = found?.found ? (found.matches ?? []) : [];
      if (!matches.length) {
        this.log.info('重开模板扫描未命中，1s 后重试');
        this.emit('restartNotFound', {});
        return;
      }
      for (const [i, match] of matches.entries()) {
        if (i) await this.sleep(CLICK_GAP);
        const click = { hwnd: target.hwnd, title: target.title ?? '', x: match.x, y: match.y };
        await (simulate ? automationApi.moveMouseClick(click) : automationApi.sendMessage(click));
      }
      this.emit('restartSuccess', { matches });
      this.log.info('已自动重开：点击 ' + matches.length + ' 个目标');
    } catch (error) {
      this.emit('restartFailed', { error });
      this.log.warn('自动重开失败', error instanceof Error ? error.message : String(error));
    }
  }
}
