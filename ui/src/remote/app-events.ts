// The page's event log, reachable by the parts that report events; nothing is kept before it is set.
type Track = (type: string, fields?: Record<string, unknown>) => void;

let tracker: Track | null = null;

export function setEventTracker(track: Track | null) {
  tracker = track;
}

export const trackEvent: Track = (type, fields) => tracker?.(type, fields);
