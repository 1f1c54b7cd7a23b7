import { afterEach, describe, expect, it, vi } from 'vitest';
import { NativeChannel, toError, type TvShell } from './channel';

describe('toError', () => {
  const sameError = new Error('已是错误');
  it.each([
    ['the error text of the shell', '引擎未启动', '引擎未启动'],
    ['an empty text', '', '未知错误'],
    ['an object with a message', { message: '读取失败' }, '读取失败'],
    ['an object without a message', { code: 3 }, '{"code":3}'],
    ['an object that is no JSON', (() => { const o: Record<string, unknown> = {}; o.self = o; return o; })(), '未知错误'],
    ['nothing', undefined, '未知错误'],
    ['null', null, '未知错误'],
    ['a number', 42, '42'],
  ])('%s', (_, reason, message) => {
    const error = toError(reason);
    expect(error).toBeInstanceOf(Error);
    expect(error.message).toBe(message);
  });
  it('keeps an Error as it is', () => expect(toError(sameError)).toBe(sameError));
});

describe('NativeChannel', () => {
  const win = globalThis as unknown as { window?: { tvShell?: TvShell } };
  afterEach(() => {
    delete win.window;
  });
  function install(shell: Partial<TvShell>) {
    win.window = { tvShell: shell as TvShell };
  }

  it('passes name and arguments, answers the value', async () => {
    const invoke = vi.fn().mockResolvedValue({ ok: 1 });
    install({ invoke });
    await expect(NativeChannel.invoke('setting_get')).resolves.toEqual({ ok: 1 });
    expect(invoke).toHaveBeenCalledWith('setting_get', {});
  });

  it('turns a rejection with the error text into an Error', async () => {
    install({ invoke: vi.fn().mockRejectedValue('Command nope not found') });
    const failure = NativeChannel.invoke('nope');
    await expect(failure).rejects.toBeInstanceOf(Error);
    await expect(failure).rejects.toThrow('Command nope not found');
  });

  it('fails with an Error when the page is not inside the desktop program', async () => {
    win.window = {};
    expect(NativeChannel.available()).toBe(false);
    await expect(NativeChannel.invoke('setting_get')).rejects.toBeInstanceOf(Error);
  });

  it('hands each payload to the listener and stops on unlisten', async () => {
    let deliver: (e: { event: string; id: number; payload: unknown }) => void = () => {};
    const stop = vi.fn().mockRejectedValue('gone');
    install({
      listen: vi.fn(async (_event, handler) => {
        deliver = handler;
        return stop;
      }),
    });
    const got: unknown[] = [];
    const unlisten = await NativeChannel.listen('file-opened', (p) => got.push(p));
    deliver({ event: 'file-opened', id: 1, payload: ['a.pgn'] });
    expect(got).toEqual([['a.pgn']]);
    await expect(unlisten()).rejects.toThrow('gone');
    expect(stop).toHaveBeenCalled();
  });
});
