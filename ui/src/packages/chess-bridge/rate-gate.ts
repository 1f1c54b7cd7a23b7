// Lets a repeated log line through at most once per period and key.
export class RateGate {
  private readonly last = new Map<string, number>();

  constructor(private readonly periodMs: number) {}

  pass(key: string, at: number): boolean {
    if (at - (this.last.get(key) ?? -Infinity) < this.periodMs) return false;
    this.last.set(key, at);
    return true;
  }
}
