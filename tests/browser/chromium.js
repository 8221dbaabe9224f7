// Starts the system's Chromium, headless, through playwright-core. Shared by the browser test
// and the screenshot script.
import { accessSync, constants } from 'node:fs';
import { delimiter, join } from 'node:path';
import { chromium } from 'playwright-core';

// Chromium is the one installed on the system: CHROMIUM names it, else it is looked up on PATH.
export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH ?? '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = join(dir || '.', name);
      try {
        accessSync(candidate, constants.X_OK);
        return candidate;
      } catch {
        // not here; keep looking
      }
    }
  }
  throw new Error('chromium not found on PATH (install it, or set CHROMIUM to its path)');
}

// Without these Chromium tries to reach the network at start, which a closed network refuses.
const quietFlags = [
  '--disable-gpu',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--disable-quic',
];

// Playwright adds --headless and a new empty profile of its own. It would also turn the sandbox
// off for every user; it stays on unless we run as root, where Chromium cannot start with it.
export function launchChromium() {
  const asRoot = process.getuid?.() === 0;
  return chromium.launch({
    executablePath: findChromium(),
    headless: true,
    chromiumSandbox: !asRoot,
    args: quietFlags,
  });
}
