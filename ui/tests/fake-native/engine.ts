// A scripted UCI engine behind the engine commands; its lines arrive as "engine-output".
import { uciAnswer } from '../doubles/uci';
import type { FakeNative, Handler } from './types';

function say(fake: FakeNative, command: string) {
  // After the call's answer, as the engine's output comes on its own.
  for (const line of uciAnswer(fake.script.engineReplies, command)) setTimeout(() => fake.emit('engine-output', { line }), 0);
}

export const engineHandlers: Record<string, Handler> = {
  engine_probe: ({ path }, fake) => {
    const probe = fake.script.engineProbes[path];
    if (!probe) throw `引擎文件不存在: ${path}`;
    return structuredClone(probe);
  },
  engine_start: ({ engineConfig }, fake) => {
    fake.engineRunning = true;
    const protocol = engineConfig?.protocol === 'ucci' ? 'ucci' : 'uci';
    say(fake, protocol);
    say(fake, 'isready');
    return { ok: true, message: null, detectedProtocol: protocol };
  },
  engine_send: ({ command }, fake) => {
    if (!fake.engineRunning) throw '引擎未运行';
    say(fake, command);
    return { ok: true };
  },
  engine_is_alive: (_, fake) => fake.engineRunning,
  engine_destroy: (_, fake) => {
    fake.engineRunning = false;
    return { ok: true };
  },
};
