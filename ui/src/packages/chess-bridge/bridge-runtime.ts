// Assembles one bridge: change detection and recognition, the synchroniser, the recommendation,
// the loop with its plug-ins, the configuration watchers and the callbacks of the controller.
import { watch, type WatchSource } from 'vue';
import { createLogger, type Logger } from '../chess-shared';
import { gameStatus, type Game, type Variant } from '../chess-game';
import { AutoClickPlugin } from './auto-click';
import type { BridgeConfig } from './bridge-config';
import { LoggerPlugin, PerfPlugin, type Plugin, type Recommendation } from './bridge-plugin';
import { BridgeService, type BridgeAnalyzer, type Capturer, type Recognizer } from './bridge-service';
import type { CoordManager } from './coord-manager';
import { Differ } from './differ';
import { FastPathRecognizer, type FastPathOptions } from './fast-path';
import { GameSync } from './game-sync';
import type { Mover } from './mover';
import type { SyncEvent } from './sync-types';

export interface BridgeRuntimeOptions {
  capturer?: Capturer;
  fullRecognizer?: FastPathOptions['full'];
  engineService?: unknown;
  buildBridgeConfig?: () => Partial<BridgeConfig>;
  recognizerFactory?: (options: { full: FastPathOptions['full']; differ: Differ; features?: FastPathOptions['features']; variant: Variant }) => Recognizer;
  // The recommendation service, given what it needs; none until one is plugged in.
  analyzerFactory?: (options: { engineService: unknown; rule: Variant; getBanMove?: unknown; cloudLibraryService?: unknown; cloudLibraryEnabled?: () => boolean; localLibraryService?: unknown; bridge: BridgeService }) => BridgeAnalyzer | null;
  features?: FastPathOptions['features'];
  mover?: Mover;
  coordManager?: CoordManager;
  source?: 'screen' | 'camera' | 'test';
  sleep?: (ms: number) => Promise<unknown>;
  cloudLibraryService?: unknown;
  cloudLibraryEnabled?: () => boolean;
  localLibraryService?: unknown;
  rule?: Variant;
  getBanMove?: unknown;
  onAnalysis?: (recommendation: Recommendation) => void;
  autoClick?: boolean;
  extraPlugins?: Plugin[];
  loggerPlugin?: boolean;
  perfEnabled?: boolean;
  buildAnalysisConfig?: () => unknown;
  watch?: { configWatchSources?: WatchSource[]; engineUsageSource?: WatchSource };
  onSync?: (event: SyncEvent) => void;
  onCommit?: (game: Game) => void;
  onError?: (error: unknown) => void;
  onTargetWindowClosed?: (payload: { message: string }) => void;
  onTargetGameOver?: (game: Game) => void;
  onConnectionLost?: (payload: { reason: string }) => void;
  onPaused?: (payload: { reason?: string }) => void;
  onResumed?: (payload: unknown) => void;
  onDiagnostic?: (category: string, text: string, data?: unknown) => void;
  logger?: Logger;
  now?: () => number;
}

const REQUIRED = [
  ['capturer', '采集器'],
  ['fullRecognizer', '全量识别器'],
  ['engineService', '引擎服务'],
  ['buildBridgeConfig', '连线配置'],
] as const;

export function createBridgeRuntime(options: BridgeRuntimeOptions) {
  for (const [key, name] of REQUIRED) if (!options[key]) throw new Error(`createBridgeRuntime 需要 ${key}（${name}）`);
  const log = options.logger ?? createLogger();
  const rule: Variant = options.rule ?? 'xq';
  const differ = new Differ({ logger: log, now: options.now });
  const recognizer = options.recognizerFactory
    ? options.recognizerFactory({ full: options.fullRecognizer, differ, features: options.features, variant: rule })
    : new FastPathRecognizer({ full: options.fullRecognizer, differ, features: options.features, variant: rule, logger: log, now: options.now });
  const synchronizer = new GameSync({ variant: rule, logger: log, now: options.now });
  let analyzer: BridgeAnalyzer | null = null;
  const service = new BridgeService({
    capturer: options.capturer, recognizer, synchronizer, coordManager: options.coordManager, source: options.source,
    sleep: options.sleep, onDiagnostic: options.onDiagnostic, logger: log, now: options.now,
    // The recommendation service is made with the bridge it reports to, so the bridge reads it late.
    get analyzer() {
      return analyzer;
    },
  });
  analyzer = options.analyzerFactory?.({
    engineService: options.engineService, rule, getBanMove: options.getBanMove, cloudLibraryService: options.cloudLibraryService,
    cloudLibraryEnabled: options.cloudLibraryEnabled, localLibraryService: options.localLibraryService, bridge: service,
  }) ?? null;

  if (options.onAnalysis) service.on('analysis', options.onAnalysis);
  if (options.autoClick !== false && options.mover) service.use(new AutoClickPlugin(options.mover, { logger: log, now: options.now }));
  for (const plugin of options.extraPlugins ?? []) service.use(plugin);
  if (options.loggerPlugin !== false) service.use(new LoggerPlugin(log));
  if (options.perfEnabled) service.use(new PerfPlugin(log));

  const stops: (() => void)[] = [];
  const sources = options.watch?.configWatchSources ?? [];
  if (sources.length) stops.push(watch(sources, () => service.updateConfig(options.buildBridgeConfig!()), { deep: true }));
  const usage = options.watch?.engineUsageSource;
  if (usage) stops.push(watch(usage, () => service.updateConfig({ analysis: options.buildAnalysisConfig?.() }), { deep: true }));

  service.on('sync', (event: SyncEvent) => {
    differ.setMirror(service.myColor === 'b');
    options.onSync?.(event);
    const game = service.game;
    if (game && gameStatus(game.position).over) options.onTargetGameOver?.(game);
  });
  const forward = {
    commit: options.onCommit, error: options.onError, targetWindowClosed: options.onTargetWindowClosed,
    connectionLost: options.onConnectionLost, paused: options.onPaused, resumed: options.onResumed,
  };
  for (const [event, callback] of Object.entries(forward)) if (callback) service.on(event, callback as (payload: unknown) => void);

  const dispose = () => {
    for (const stop of stops.splice(0)) {
      try {
        stop();
      } catch (err) {
        log.warn('连线配置监听释放失败', (err as Error)?.message ?? err);
      }
    }
  };
  return { service, differ, recognizer, synchronizer, get analyzer() { return analyzer; }, dispose };
}
