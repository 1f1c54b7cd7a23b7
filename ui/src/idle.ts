// Runs `work` once the page is idle after start, at the latest after `deadlineMs`. Web views
// without idle callbacks (WebKitGTK) wait for the deadline.
export function whenIdle(work: () => void, deadlineMs = 1000): void {
  if (typeof window.requestIdleCallback === 'function') {
    window.requestIdleCallback(() => work(), { timeout: deadlineMs });
  } else {
    setTimeout(work, deadlineMs);
  }
}
