// The one engine service of the interface and its view mirror, made on first use.
import { SERVICE_BASE } from '../build-settings';
import { EngineService, type EngineApi } from '../packages/chess-engine';
import { createServiceClient } from '../remote/service';
import { useSettingsStore } from '../stores/settings';
import { defaultEngineApi } from './channels';
import { createEngineView, type EngineView } from './engine-view';

let front: EngineView | null = null;

export function useEngineFront(): EngineView {
  front ??= createEngineView(
    new EngineService(defaultEngineApi(createServiceClient(SERVICE_BASE).engineSocketUrl, () => useSettingsStore().engineSearch.priority)),
  );
  return front;
}

// Tests put a service over a channel of their own in place.
export function installEngineFront(api: EngineApi): EngineView {
  front = createEngineView(new EngineService(api));
  return front;
}
