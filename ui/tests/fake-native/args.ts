// The router's check of a call's arguments, with its texts.
import { COMMANDS, type ArgType } from './command-table';

function unexpected(value: unknown): string {
  if (value === null) return 'null';
  if (typeof value === 'boolean') return `boolean \`${value}\``;
  if (typeof value === 'number') return Number.isInteger(value) ? `integer \`${value}\`` : `floating point \`${value}\``;
  if (typeof value === 'string') return `string ${JSON.stringify(value)}`;
  return Array.isArray(value) ? 'sequence' : 'map';
}

const invalidType = (value: unknown, expected: string) => `invalid type: ${unexpected(value)}, expected ${expected}`;

function integer(value: unknown, min: number, max: number, name: string): string | null {
  if (typeof value !== 'number') return invalidType(value, name);
  if (!Number.isInteger(value)) return invalidType(value, name);
  if (value < min || value > max) return `invalid value: ${unexpected(value)}, expected ${name}`;
  return null;
}

function each(value: unknown, check: (v: unknown) => string | null): string | null {
  if (!Array.isArray(value)) return invalidType(value, 'a sequence');
  for (const element of value) {
    const wrong = check(element);
    if (wrong) return wrong;
  }
  return null;
}

const CHECKS: Record<ArgType, (value: unknown) => string | null> = {
  text: (v) => (typeof v === 'string' ? null : invalidType(v, 'a string')),
  integer: (v) => integer(v, Number.MIN_SAFE_INTEGER, Number.MAX_SAFE_INTEGER, 'i64'),
  unsigned: (v) => integer(v, 0, Number.MAX_SAFE_INTEGER, 'u64'),
  number: (v) => (typeof v === 'number' ? null : invalidType(v, 'f64')),
  boolean: (v) => (typeof v === 'boolean' ? null : invalidType(v, 'a boolean')),
  value: () => null,
  integers: (v) => each(v, CHECKS.integer),
  texts: (v) => each(v, CHECKS.text),
  values: (v) => each(v, () => null),
  bytes: (v) => each(v, (b) => integer(b, 0, 255, 'u8')),
};

// The refusal text of a call, or null when the router lets it through.
export function refusal(name: string, args: unknown): string | null {
  const spec = COMMANDS[name];
  if (!spec) return `Command ${name} not found`;
  const body = args && typeof args === 'object' && !Array.isArray(args) ? (args as Record<string, unknown>) : null;
  for (const [declared, type] of Object.entries(spec)) {
    const optional = declared.endsWith('?');
    const key = optional ? declared.slice(0, -1) : declared;
    const value = body?.[key];
    if (value === undefined || (optional && value === null)) {
      if (optional) continue;
      return `command ${name} missing required key ${key}`;
    }
    const wrong = CHECKS[type](value);
    if (wrong) return `invalid args \`${key}\` for command \`${name}\`: ${wrong}`;
  }
  return null;
}
