// One bridge on a game window: the detection and automation adapters for it, the scheme's
// configuration, the restart plug-in and the controller's callbacks.
import type { WatchSource } from 'vue';
import { automationCommands, detectionCommands, systemCommands } from '../native/wrappers';
import {
  AutoRestartPlugin, bridgeConfigFromScheme, createBridgeRuntime, createCapturer, createFeatures, createFullRecognizer, CoordManager, Mover,
  type BridgeRuntimeOptions, type BridgeSettings, type SchemeForBridge, type TargetWindow,
} from '../packages/chess-bridge';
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
  callbacks: Pick<BridgeRuntimeOptions, 'onSync' | 'onCommit' | 'onError' | 'onTargetWindowClosed' | 'onTargetGameOver' | 'onConnectionLost' | 'onPaused' | 'onResumed' | 'onAnalysis'>;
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
    buildBridgeConfig,
    buildAnalysisConfig: () => options.settings().analysis,
    extraPlugins: [new AutoRestartPlugin({ automationApi: automationCommands, target, sleep })],
    perfEnabled: false,
    watch: { configWatchSources: options.configSources, engineUsageSource: options.engineUsage },
    ...options.callbacks,
  });
  return { runtime, buildBridgeConfig };
}
