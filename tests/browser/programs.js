// The programs the browser tests run: the Linux build and the GIF generator (PIXPAGE_BINARY and
// GIFGEN_BINARY, else those of build/), and the Windows build under Wine where
// PIXPAGE_WINDOWS_BUILD names its folder and Wine is on the PATH. Shared by the test files.
import { execFileSync, spawnSync } from 'node:child_process';
import { closeSync, mkdirSync, openSync, readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const pixpage = process.env.PIXPAGE_BINARY ?? join(repoRoot, 'build/pixpage');
export const gifgen = process.env.GIFGEN_BINARY ?? join(repoRoot, 'build/gifgen');
export const windowsBuild = process.env.PIXPAGE_WINDOWS_BUILD;
export const wine = windowsBuild
  ? spawnSync('sh', ['-c', 'command -v wine']).stdout.toString().trim()
  : '';
export const pixpageExe = wine ? join(windowsBuild, 'pixpage.exe') : null;

// A GIF of `width` by `height` pixels at `path`, its folders made.
export function makeGif(path, width, height, colour = '336699') {
  mkdirSync(dirname(path), { recursive: true });
  execFileSync(gifgen, [path, String(width), String(height), colour]);
}

// Runs `command` in `folder` with its output in the file `log`, not a pipe: a Wine server or
// service that the command starts keeps its standard handles open long after it has ended, and
// a pipe would wait for them. `env` is the environment, else this process's.
export function runIn(folder, command, { log, env = process.env }) {
  const out = openSync(log, 'w');
  try {
    const run = spawnSync(command[0], command.slice(1), {
      cwd: folder,
      env,
      stdio: ['ignore', out, out],
    });
    return { status: run.status, output: readFileSync(log, 'utf8') };
  } finally {
    closeSync(out);
  }
}
