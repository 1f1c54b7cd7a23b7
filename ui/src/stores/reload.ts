// The stores filled from the application once the page is idle after start (engines, opening
// books, game records); each registers its reload here. A failure is only logged.
const reloads: (() => Promise<unknown>)[] = [];

export function onStoreReload(reload: () => Promise<unknown>) {
  reloads.push(reload);
}

export async function reloadStores() {
  try {
    await Promise.all(reloads.map((reload) => reload()));
  } catch (error) {
    console.error('Store 数据加载失败:', error);
  }
}
