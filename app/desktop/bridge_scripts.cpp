#include "app/desktop/bridge_scripts.h"

namespace tv {

// The two worlds share the document but no script objects, so calls, replies and events cross
// as DOM events carrying JSON text.
const char* const kPageBridgeScript = R"JS((() => {
  'use strict';
  if (window.tvShell) return;
  const pending = new Map();
  const handlers = new Map();
  let nextCall = 1;
  let nextListener = 1;
  document.addEventListener('tv-shell:reply', (e) => {
    if (typeof e.detail !== 'string') return;
    const reply = JSON.parse(e.detail);
    const call = pending.get(reply.id);
    if (!call) return;
    pending.delete(reply.id);
    if (reply.ok) call.resolve(reply.value); else call.reject(reply.error);
  });
  document.addEventListener('tv-shell:event', (e) => {
    if (typeof e.detail !== 'string') return;
    const message = JSON.parse(e.detail);
    for (const [id, entry] of [...handlers]) {
      if (entry.event !== message.event) continue;
      if (message.listener != null && message.listener !== id) continue;
      try {
        entry.handler({ event: message.event, id, payload: message.payload });
      } catch (err) {
        console.error(err);
      }
    }
  });
  function invoke(name, args) {
    return new Promise((resolve, reject) => {
      const id = nextCall++;
      pending.set(id, { resolve, reject });
      const detail = JSON.stringify({ id, name: String(name), args: args === undefined ? {} : args });
      document.dispatchEvent(new CustomEvent('tv-shell:call', { detail }));
    });
  }
  async function listen(event, handler) {
    const id = nextListener++;
    handlers.set(id, { event: String(event), handler });
    try {
      await invoke('plugin:event|listen', { event: String(event), handler: id });
    } catch (err) {
      handlers.delete(id);
      throw err;
    }
    return () => {
      if (!handlers.delete(id)) return Promise.resolve();
      return invoke('plugin:event|unlisten', { event: String(event), eventId: id });
    };
  }
  const emit = (event, payload) => invoke('plugin:event|emit', { event: String(event), payload });
  Object.defineProperty(window, 'tvShell', { value: Object.freeze({ invoke, listen, emit }) });
})();
)JS";

const char* const kRelayScript = R"JS((() => {
  'use strict';
  const handler = window.webkit.messageHandlers.tvshell;
  const post = (name, args) =>
    handler.postMessage(JSON.stringify({ name, args, page: location.href }));
  const reply = (id, ok, body) => document.dispatchEvent(new CustomEvent('tv-shell:reply', {
    detail: '{"id":' + id + ',"ok":' + ok + ',"' + (ok ? 'value' : 'error') + '":' + body + '}',
  }));
  document.addEventListener('tv-shell:call', (e) => {
    if (typeof e.detail !== 'string') return;
    let call;
    try {
      call = JSON.parse(e.detail);
    } catch (err) {
      return;
    }
    if (!call || !Number.isSafeInteger(call.id) || typeof call.name !== 'string') return;
    if (call.name.startsWith('internal:')) {
      reply(call.id, false, JSON.stringify(call.name + ' not allowed'));
      return;
    }
    post(call.name, call.args).then(
      (text) => reply(call.id, true, text),
      (err) => reply(call.id, false, JSON.stringify(String(err && err.message || err))));
  });
  document.addEventListener('mousedown', (e) => {
    if (!e.isTrusted || e.button !== 0 || !(e.target instanceof Element)) return;
    if (!e.target.hasAttribute('data-drag-region')) return;
    post('internal:start_dragging', { x: e.screenX, y: e.screenY }).catch(() => {});
  });
})();
)JS";

const char* const kSuppressDefaultsScript = R"JS((() => {
  'use strict';
  const ALT = 1, CTRL = 2, META = 4, SHIFT = 8;
  const table = new Map([
    ['f5', [0, CTRL, SHIFT]], ['r', [CTRL, CTRL | SHIFT]], ['browserrefresh', [0]],
    ['f', [CTRL]], ['g', [CTRL, CTRL | SHIFT]], ['f3', [0, SHIFT]],
    ['p', [CTRL]], ['s', [CTRL]], ['u', [CTRL]], ['o', [CTRL]], ['j', [CTRL]],
    ['f7', [0]], ['f12', [0]], ['i', [CTRL | SHIFT]], ['arrowleft', [ALT]],
    ['arrowright', [ALT]], ['browserback', [0]], ['browserforward', [0]],
    ['+', [CTRL, CTRL | SHIFT]], ['=', [CTRL]], ['-', [CTRL]], ['0', [CTRL]],
  ].map(([key, combos]) => [key, new Set(combos)]));
  window.addEventListener('keydown', (e) => {
    const mods = (e.altKey ? ALT : 0) | (e.ctrlKey ? CTRL : 0) | (e.metaKey ? META : 0) |
      (e.shiftKey ? SHIFT : 0);
    const combos = table.get(String(e.key).toLowerCase());
    if (combos && combos.has(mods)) e.preventDefault();
  }, true);
  window.addEventListener('contextmenu', (e) => e.preventDefault(), true);
})();
)JS";

}  // namespace tv
