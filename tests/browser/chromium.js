// Starts the system's Chromium, headless, through playwright-core. Shared by the browser test
// and the screenshot script.
import { accessSync, constants } from 'node:fs';
import { delimiter, join } from 'node:path';
import { chromium } from 'playwright-core';

// The first of `paths` that may be run, or undefined.
export function firstRunnable(paths) {
  return paths.find((path) => {
    try {
      accessSync(path, constants.X_OK);
      return true;
    } catch {
      return false; // not here; keep looking
    }
  });
}

// The program `name` as PATH finds it, or null.
export function onPath(name) {
  const dirs = (process.env.PATH ?? '').split(delimiter);
  return firstRunnable(dirs.map((dir) => join(dir || '.', name))) ?? null;
}

// Chromium is the one installed on the system: CHROMIUM names it, else it is looked up on PATH.
export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  const found = onPath('chromium') ?? onPath('chromium-browser');
  if (found) return found;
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
