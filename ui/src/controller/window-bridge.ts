// One bridge on a game window: the detection and automation adapters for it, the scheme's
// configuration, the restart plug-in and the controller's callbacks.
import type { WatchSource } from 'vue';
import { automationCommands, bookCommands, detectionCommands, systemCommands } from '../native/wrappers';
import {
  AnalyzerPlugin, AutoRestartPlugin, bridgeConfigFromScheme, createBridgeRuntime, createCapturer, createFeatures, createFullRecognizer, CoordManager, Mover,
  type AnalyzerPluginOptions, type BridgeRuntimeOptions, type BridgeSettings, type SchemeForBridge, type TargetWindow,
} from '../packages/chess-bridge';
import { LocalLibraryService } from '../packages/chess-library';
import { CloudLibraryService } from '../remote/cloud-library';
import type { Variant } from '../packages/chess-game';

export interface WindowBridgeOptions {
  target: TargetWindow;
  rule: Variant;
  coordManager: CoordManager;
  engineService: unknown;
  scheme: () => SchemeForBridge;
  settings: () => BridgeSettings;
  configSources: WatchSource[];
  engineUsage: WatchSource;
  getBanMove: () => unknown;
  // The opening books of xiangqi games: the active local book's path, whether the cloud is asked,
  // and who else keeps book answers that go with the bridge's cache.
  books: { activePath: () => string; cloudEnabled: () => boolean; cacheCleared?: () => void };
  callbacks: Pick<BridgeRuntimeOptions, 'onSync' | 'onCommit' | 'onError' | 'onTargetWindowClosed' | 'onTargetGameOver' | 'onConnectionLost' | 'onPaused' | 'onResumed' | 'onAnalysis'>;
}

// Jieqi games ask no book, so none is made for them.
function bookServices(options: WindowBridgeOptions) {
  if (options.rule === 'jieqi') return {};
  const path = options.books.activePath();
  return {
    localLibraryService: path ? new LocalLibraryService(path, (file, key) => bookCommands.queryPosition(file, key) as never) : undefined,
    cloudLibraryService: new CloudLibraryService(),
    cloudLibraryEnabled: options.books.cloudEnabled,
  };
}

export function createWindowBridge(options: WindowBridgeOptions) {
  const { target, coordManager } = options;
  const capturer = createCapturer(target, detectionCommands);
  const sleep = (ms: number) => systemCommands.sleep(ms);
  const buildBridgeConfig = () => bridgeConfigFromScheme(options.scheme(), options.settings());
  const runtime = createBridgeRuntime({
    capturer,
    fullRecognizer: createFullRecognizer(target, options.rule, detectionCommands),
    features: createFeatures(target, detectionCommands),
    engineService: options.engineService,
    coordManager,
    mover: new Mover({ target, automation: automationCommands, coordManager, frameInfo: () => capturer.frameInfo }),
    rule: options.rule,
    sleep,
    getBanMove: options.getBanMove,
    ...bookServices(options),
    analyzerFactory: (made) => new AnalyzerPlugin({ ...(made as AnalyzerPluginOptions), onCacheCleared: options.books.cacheCleared }),
    buildBridgeConfig,
    buildAnalysisConfig: () => options.settings().analysis,
    extraPlugins: [new AutoRestartPlugin({ automationApi: automationCommands, target, sleep })],
    perfEnabled: false,
    watch: { configWatchSources: options.configSources, engineUsageSource: options.engineUsage },
    ...options.callbacks,
  });
  return { runtime, buildBridgeConfig };
}
