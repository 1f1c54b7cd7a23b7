// The one book panel of the game view: the active local book and, when on, the cloud library,
// read from the settings at every lookup. `generation` moves whenever the kept cloud answers are
// dropped, so that a shown list is asked again.
import { ref } from 'vue';
import { bookCommands } from '../native/wrappers';
import { createBookPanel, LocalLibraryService, type BookPanelSources, type PanelBook } from '../packages/chess-library';
import { CloudLibraryService } from '../remote/cloud-library';
import { useSettingsStore } from '../stores/settings';

export function createBookPanelView(sources: BookPanelSources) {
  const panel = createBookPanel(sources);
  const generation = ref(0);
  return {
    movesFor: panel.movesFor,
    generation,
    clearCloudMemory() {
      panel.clearCloudMemory();
      generation.value++;
    },
  };
}

export type BookPanelView = ReturnType<typeof createBookPanelView>;

export function settingsSources(cloud: PanelBook = new CloudLibraryService()): BookPanelSources {
  const settings = useSettingsStore();
  return {
    local() {
      const path = String(settings.library.activeLibraryPath ?? '');
      return path ? new LocalLibraryService(path, (file, key) => bookCommands.queryPosition(file, key) as never) : null;
    },
    cloud: () => (settings.library.cloudLibraryEnabled === false ? null : cloud),
    cloudTimeout: () => Number(settings.library.cloudTimeout) || 5000,
    warn: (text, error) => console.warn(text, error),
  };
}

let shared: BookPanelView | null = null;

export function useBookPanel(): BookPanelView {
  shared ??= createBookPanelView(settingsSources());
  return shared;
}

// Tests put a panel over sources of their own in place.
export function installBookPanel(sources: BookPanelSources): BookPanelView {
  shared = createBookPanelView(sources);
  return shared;
}
