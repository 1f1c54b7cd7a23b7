// The style sheets in the page's order: chart, board, component kit, then the interface's own.
import 'uplot/dist/uPlot.min.css';
import './packages/chess-ui';
import 'tdesign-vue-next/es/style/index.css';
import 'tdesign-icons-vue-next/esm/style/index.css';
import { createPinia } from 'pinia';
import TDesign from 'tdesign-vue-next';
import { createApp } from 'vue';
import App from './App.vue';
import { SERVICE_BASE } from './build-settings';
import './app.css';
import { ON_DEMAND, onDemand } from './on-demand';
import { createAppRouter } from './router';
import { setEventTracker } from './remote/app-events';
import { createEventLog, postWithKeepalive, watchPage } from './remote/event-log';
import { preloadSounds } from './sound';
import { startSessionMemory } from './composables/session-memory';
import { useEngineStore } from './stores/engine';
import { useGameStore } from './stores/game';
import { useRecordStore } from './stores/records';
import { onStoreReload } from './stores/reload';
import { useSettingsStore } from './stores/settings';
import { NativeChannel } from './native/channel';

const app = createApp(App);
const pinia = createPinia();
app.use(pinia);
app.use(createAppRouter());
app.use(TDesign);
app.provide(ON_DEMAND, onDemand);
app.mount('#app');
// Where the event log's machine identifier comes from is not settled yet: until then it sends nothing.
const eventLog = createEventLog({ endpoint: SERVICE_BASE, storage: localStorage, post: postWithKeepalive, machineId: () => null });
watchPage(eventLog, window);
setEventTracker(eventLog.track);
preloadSounds();
// The engine list and the variant's engine, once the settings are in.
async function startEngines() {
  await useSettingsStore(pinia).initialize();
  const engines = useEngineStore(pinia);
  engines.install();
  await engines.reload();
  await engines.syncVariantEngine();
}

if (NativeChannel.available()) {
  useSettingsStore(pinia)
    .initialize()
    .then(() => startSessionMemory(useGameStore(pinia)))
    .catch((error) => console.error('设置加载失败:', error));
  onStoreReload(startEngines);
  onStoreReload(() => useRecordStore(pinia).reload());
}
