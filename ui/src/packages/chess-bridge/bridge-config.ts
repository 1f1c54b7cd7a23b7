// The bridge's configuration: defaults overlaid by what the caller gives, frozen, replaced whole.
import type { ClickPoint, RestartTemplate, Scheme } from '../../schemes/scheme-document';

export type { ClickPoint, RestartTemplate };
export interface StepTime {
  opening?: { enabled?: boolean; rounds?: number; seconds?: number };
  elapsed?: { enabled?: boolean; minutes?: number; seconds?: number };
}

export interface BridgeConfig {
  pollInterval: number;
  noEvidenceTimeout: number;
  coldStartProbe: boolean;
  lostTimeout: number;
  stopLoopTimeout: number;
  recognizeMode: 'stable' | 'fast' | string;
  autoMateMove: boolean;
  autoClick?: boolean;
  moveDelay?: number;
  interactMode?: 'send_message' | 'simulation_click' | string;
  interactModeAuto?: boolean;
  clickPoints?: ClickPoint[];
  stepTime?: StepTime;
  autoRestart?: { enabled?: boolean; templates?: RestartTemplate[]; schemeId?: string };
  analysis?: unknown;
  perf: { enabled: boolean };
}

export const BRIDGE_DEFAULTS: Readonly<BridgeConfig> = Object.freeze({
  pollInterval: 500,
  noEvidenceTimeout: 10000,
  coldStartProbe: true,
  lostTimeout: 5000,
  stopLoopTimeout: 1000,
  recognizeMode: 'stable',
  autoMateMove: false,
  perf: { enabled: false },
});

export const makeBridgeConfig = (given: Partial<BridgeConfig> = {}): Readonly<BridgeConfig> => Object.freeze({ ...BRIDGE_DEFAULTS, ...given });

// What the controller reads of a connection scheme; older files name click points "extraClicks".
export type SchemeForBridge = Partial<Pick<Scheme, 'id' | 'recognize' | 'move' | 'actions'>>;

export interface BridgeSettings {
  spectating: boolean;
  autoClick?: boolean;
  autoPlayRed?: boolean;
  autoPlayBlack?: boolean;
  stepTime?: StepTime;
  analysis?: unknown;
}

export function bridgeConfigFromScheme(scheme: SchemeForBridge, settings: BridgeSettings): Partial<BridgeConfig> {
  const move = scheme.move ?? {};
  const actions: NonNullable<SchemeForBridge['actions']> = scheme.actions ?? {};
  const delay = Number(move.moveDelay);
  const mode = move.interactMode ?? 'auto';
  const older = actions.clickPointsEnabled === undefined;
  const enabled = older ? actions.extraClicksEnabled : actions.clickPointsEnabled;
  const clickPoints = enabled ? (((older ? actions.extraClicks : actions.clickPoints) as ClickPoint[] | undefined) ?? []) : [];
  return {
    recognizeMode: scheme.recognize?.mode || 'stable',
    autoMateMove: move.autoMateMove === true,
    pollInterval: move.pollInterval || 300,
    moveDelay: Number.isFinite(delay) ? Math.min(5000, Math.max(20, Math.round(delay))) : 50,
    interactMode: mode === 'auto' ? 'send_message' : mode,
    interactModeAuto: mode === 'auto',
    autoClick: !settings.spectating && !!(settings.autoClick || settings.autoPlayRed || settings.autoPlayBlack),
    clickPoints,
    stepTime: settings.stepTime,
    autoRestart: {
      enabled: !!actions.autoRestart?.enabled,
      templates: actions.autoRestart?.templates ?? [],
      schemeId: scheme.id || 'generic',
    },
    analysis: settings.analysis,
  };
}
