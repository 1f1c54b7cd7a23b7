// The options editor of an engine: the probed options by name, each with its saved value, and
// what is saved back.
import type { EngineOptionValue, ProbedOption } from '../packages/chess-engine';

export interface EditableOption {
  name: string;
  type: string;
  default: string;
  value: string;
  min?: number;
  max?: number;
  choices: string[];
}

const text = (value: unknown) => (value === undefined || value === null ? '' : String(value));

// Buttons carry no value to keep.
export function editableOptions(probed: ProbedOption[], saved: EngineOptionValue[]): EditableOption[] {
  return probed
    .filter((o) => o.type !== 'button')
    .map((o) => ({
      name: o.paramName,
      type: o.type,
      default: text(o.default),
      value: text(saved.find((s) => s.name === o.paramName)?.value ?? o.default),
      min: o.min,
      max: o.max,
      choices: o.options ?? [],
    }))
    .sort((a, b) => a.name.localeCompare(b.name));
}

export function savedOptionValues(options: EditableOption[]): EngineOptionValue[] {
  return options.map((o) => ({ name: o.name, value: o.value === '' ? o.default : o.value }));
}
