// A `window.tvShell` that answers every call with null and records it, for page tests that need
// the shell to be there but not to do anything.
(() => {
  const calls = [];
  const listeners = [];
  Object.defineProperty(window, 'tvShellCalls', { value: calls });
  Object.defineProperty(window, 'tvShellEmit', {
    value: (event, payload) => listeners.filter((l) => l.event === event).forEach((l) => l.handler({ event, id: 0, payload })),
  });
  const invoke = (name, args) => {
    calls.push([name, args]);
    return Promise.resolve(null);
  };
  const listen = (event, handler) => {
    const entry = { event, handler };
    listeners.push(entry);
    return Promise.resolve(() => {
      listeners.splice(listeners.indexOf(entry), 1);
      return Promise.resolve();
    });
  };
  const emit = (event, payload) => invoke('plugin:event|emit', { event, payload });
  Object.defineProperty(window, 'tvShell', { value: Object.freeze({ invoke, listen, emit }) });
})();
