// Plays a move into the game client as two clicks, and the scheme's extra clicks after it.
import { createLogger, type Logger } from '../chess-shared';
import type { automationCommands } from '../../native/wrappers/automation';
import type { FrameInfo, TargetWindow } from './adapters';
import type { BridgeConfig, ClickPoint } from './bridge-config';
import { CoordManager } from './coord-manager';

type Automation = Pick<typeof automationCommands, 'moveMouseMove' | 'sendMessageMove' | 'moveMouseClick' | 'sendMessage' | 'matchImage'>;

export interface MoverOptions {
  target: TargetWindow;
  automation: Automation;
  coordManager: CoordManager;
  frameInfo: () => FrameInfo | null;
  logger?: Logger;
}

type MoveConfig = Pick<BridgeConfig, 'interactMode' | 'moveDelay'>;

export class Mover {
  private readonly log: Logger;

  constructor(private readonly options: MoverOptions) {
    this.log = options.logger ?? createLogger();
  }

  private get window() {
    const { hwnd, title = '', className = '' } = this.options.target;
    return { hwnd, title, className };
  }

  async move(move: string, config: MoveConfig) {
    const mode = config.interactMode || 'send_message';
    const coords = this.options.coordManager;
    const [from, to] = CoordManager.movePoints(move);
    const a = coords.gridToScreen(from.col, from.row);
    const b = coords.gridToScreen(to.col, to.row);
    const delay = config.moveDelay ?? 0;
    const board = coords.board!;
    this.log.info(
      '[Mover] ' + move + ' 格(' + from.col + ',' + from.row + ')→(' + to.col + ',' + to.row + ') 屏(' + a.x + ',' + a.y + ')→(' + b.x + ',' + b.y +
        ') 视角=' + (coords.isBlackView ? '黑' : '红') + ' 盘[left=' + board.left + ' top=' + board.top + ' grid=' + board.gridWidth + 'x' +
        board.gridHeight + '] 延迟=' + delay + 'ms',
    );
    if (![a.x, a.y, b.x, b.y].every(Number.isFinite)) throw new Error('坐标转换失败');
    const options = { ...this.window, fromX: a.x, fromY: a.y, toX: b.x, toY: b.y, delay };
    const automation = this.options.automation;
    return mode === 'simulation_click' ? automation.moveMouseMove(options) : automation.sendMessageMove(options);
  }

  private click(x: number, y: number, config: MoveConfig) {
    const options = { ...this.window, x, y };
    const automation = this.options.automation;
    return config.interactMode === 'simulation_click' ? automation.moveMouseClick(options) : automation.sendMessage(options);
  }

  async appendClick(point: ClickPoint, config: MoveConfig): Promise<boolean> {
    const frame = this.options.frameInfo();
    const name = point.name || 'click';
    if (point.png && (point.w ?? 0) > 0 && (point.h ?? 0) > 0) {
      const baseWidth = point.baseWidth || frame?.width || 0;
      const baseHeight = point.baseHeight || frame?.height || 0;
      const { x, y, w, h, png } = point;
      const found = await this.options.automation.matchImage({
        ...this.window,
        templateImages: [{ name, base64: png, region: { x, y, w, h, baseWidth, baseHeight } }],
        schemeId: 'click:' + name + '|' + x + ',' + y + ',' + w + ',' + h + '|' + png.length,
      });
      const match = found?.found ? found.matches[0] : undefined;
      if (!match) {
        this.log.warn('追加点击「' + name + '」未匹配到目标，跳过');
        return false;
      }
      await this.click(match.x, match.y, config);
      return true;
    }
    if (!frame) throw new Error('暂无画面帧信息，无法执行追加点击');
    const x = Math.round((point.x * frame.width) / (point.baseWidth || frame.width)) - frame.offsetX;
    const y = Math.round((point.y * frame.height) / (point.baseHeight || frame.height)) - frame.offsetY;
    await this.click(x, y, config);
    return true;
  }
}
