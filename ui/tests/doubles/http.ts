// A stand-in for the network under axios: routes answer requests by method and path, and every
// request is kept. A route may answer late, fail with a status, or lose the connection.
import { AxiosError, type AxiosAdapter, type InternalAxiosRequestConfig } from 'axios';

export interface SeenRequest {
  method: string;
  url: string;
  params: Record<string, unknown>;
  timeout?: number;
  body?: unknown;
}

export type Route = (request: SeenRequest) => { status?: number; data?: unknown; delayMs?: number } | 'lost';

export function httpDouble(routes: Record<string, Route>) {
  const seen: SeenRequest[] = [];
  const adapter: AxiosAdapter = async (config: InternalAxiosRequestConfig) => {
    const path = new URL(config.url ?? '', 'http://x/').pathname;
    const request = {
      method: (config.method ?? 'get').toUpperCase(), url: path, params: config.params ?? {}, timeout: config.timeout, body: config.data,
    };
    seen.push(request);
    const route = routes[`${request.method} ${path}`];
    const answer = route ? route(request) : { status: 404, data: 'not found' };
    if (answer === 'lost') throw new AxiosError('Network Error', AxiosError.ERR_NETWORK, config);
    if (answer.delayMs && config.timeout && answer.delayMs > config.timeout) {
      await new Promise((r) => setTimeout(r, config.timeout));
      throw new AxiosError(`timeout of ${config.timeout}ms exceeded`, AxiosError.ECONNABORTED, config);
    }
    if (answer.delayMs) await new Promise((r) => setTimeout(r, answer.delayMs));
    const response = { data: answer.data, status: answer.status ?? 200, statusText: '', headers: {}, config };
    const valid = config.validateStatus ?? ((s: number) => s >= 200 && s < 300);
    if (!valid(response.status)) throw new AxiosError(`Request failed with status code ${response.status}`, AxiosError.ERR_BAD_RESPONSE, config, null, response);
    return response;
  };
  return { adapter, seen };
}
