// The programs the browser tests run: the Linux build, the GIF generator and the plain model of
// the page (PIXPAGE_BINARY, GIFGEN_BINARY and PLAIN_PAGE_BINARY, else those of build/), and the
// Windows build under Wine where PIXPAGE_WINDOWS_BUILD names its folder and Wine is on the PATH.
// Every program is run through `run`, within a time limit. Shared by the test files.
import { spawnSync } from 'node:child_process';
import { closeSync, mkdirSync, openSync, readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const pixpage = process.env.PIXPAGE_BINARY ?? join(repoRoot, 'build/pixpage');
export const gifgen = process.env.GIFGEN_BINARY ?? join(repoRoot, 'build/gifgen');
export const plainPage = process.env.PLAIN_PAGE_BINARY ?? join(repoRoot, 'build/plain_page');

// How long a program that a test runs may take, as for the C++ tests' runs: one still going
// then is killed, and its test fails with what it printed. It keeps a run that hangs from
// holding the suite, and is no timing margin.
const runLimitMs = 120_000;

// Runs `command` (the program, then its arguments) in `cwd`, with its output in the file `log`
// where one is named, else in a pipe: { status, stdout, output }, `output` being standard output
// and standard error together. A Wine server or service that the command starts keeps its
// standard handles open long after it has ended: a pipe would wait for them, a file does not.
export function run(command, { cwd, env = process.env, log, limitMs = runLimitMs } = {}) {
  const out = log ? openSync(log, 'w') : 'pipe';
  try {
    const ran = spawnSync(command[0], command.slice(1), {
      cwd,
      env,
      stdio: ['ignore', out, out],
      timeout: limitMs,
      killSignal: 'SIGKILL',
    });
    const stdout = log ? readFileSync(log) : ran.stdout;
    const output = log ? stdout.toString() : `${ran.stdout}${ran.stderr}`;
    if (ran.error?.code === 'ETIMEDOUT') {
      throw new Error(
        `${command.join(' ')} was still running after ${limitMs} ms and was killed; ` +
          `it printed:\n${output}`,
      );
    }
    if (ran.error) throw ran.error;
    return { status: ran.status, stdout, output };
  } finally {
    if (log) closeSync(out);
  }
}

export const windowsBuild = process.env.PIXPAGE_WINDOWS_BUILD;
export const wine = windowsBuild ? run(['sh', '-c', 'command -v wine']).output.trim() : '';
export const pixpageExe = wine ? join(windowsBuild, 'pixpage.exe') : null;

// A GIF of `width` by `height` pixels at `path`, its folders made.
export function makeGif(path, width, height, colour = '336699') {
  mkdirSync(dirname(path), { recursive: true });
  const made = run([gifgen, path, String(width), String(height), colour]);
  if (made.status !== 0) throw new Error(`gifgen ${path}: ${made.output}`);
}

// Runs `command` in `folder` with its output in the file `log`. `env` is the environment, else
// this process's.
export function runIn(folder, command, { log, env = process.env }) {
  const { status, output } = run(command, { cwd: folder, env, log });
  return { status, output };
}

// The footer the page of a run on `date` (a Date, read in local time) ends with, as the plain
// model of the page writes it: { dateStamp, homePage, linkText }.
export function plainFooter(date) {
  const made = run([
    plainPage,
    'footer',
    String(date.getFullYear()),
    String(date.getMonth() + 1),
    String(date.getDate()),
  ]);
  if (made.status !== 0) throw new Error(`plain_page: ${made.output}`);
  const [dateStamp, homePage, linkText] = made.output.split('\n');
  return { dateStamp, homePage, linkText };
}
