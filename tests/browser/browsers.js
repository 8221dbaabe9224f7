// The browsers a page is opened in: Chromium through playwright-core, Firefox ESR through its
// own remote protocol (Marionette), WebKitGTK through WebKitWebDriver on a virtual display.
// Each is `{ name, missing, see(url, script) }`: `missing` says why it cannot run here (or is
// null), `see` opens the URL, waits for the page to load and returns what `script` (the body
// of a function) returns there; Chromium also keeps a screenshot of the page where
// `screenshot` names a file.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createConnection, createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { findChromium, firstRunnable, launchChromium, onPath } from './chromium.js';

// A port that nothing listens on now.
function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// `promise`, or a failure once `seconds` have passed without it.
function within(seconds, what, promise) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: no answer in ${seconds} s`)), seconds * 1000);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

async function retry(what, attempt) {
  for (let i = 0; i < 150; ++i) {
    try {
      return await attempt();
    } catch {
      await sleep(100);
    }
  }
  throw new Error(`${what} did not answer`);
}

function stop(child) {
  if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
}

const chromium = {
  name: 'Chromium',
  missing: (() => {
    try {
      findChromium();
      return null;
    } catch (error) {
      return error.message;
    }
  })(),
  async see(url, script, screenshot) {
    const browser = await launchChromium();
    try {
      const page = await browser.newPage();
      await page.goto(url, { waitUntil: 'load' });
      const seen = await page.evaluate(`(() => { ${script} })()`);
      if (screenshot) await page.screenshot({ path: screenshot, fullPage: true });
      return seen;
    } finally {
      await browser.close();
    }
  },
};

// Marionette: each message is its length in decimal, a colon and a JSON array
// [0, id, command, parameters]; the answer is [1, id, error, result].
class Marionette {
  constructor(socket) {
    this.socket = socket;
    this.buffer = Buffer.alloc(0);
    this.waiting = [];
    this.nextId = 1;
    socket.on('data', (data) => {
      this.buffer = Buffer.concat([this.buffer, data]);
      for (;;) {
        const colon = this.buffer.indexOf(':');
        if (colon < 0) return;
        const length = Number(this.buffer.subarray(0, colon).toString());
        if (this.buffer.length < colon + 1 + length) return;
        const message = JSON.parse(this.buffer.subarray(colon + 1, colon + 1 + length).toString());
        this.buffer = this.buffer.subarray(colon + 1 + length);
        this.waiting.shift()?.(message);
      }
    });
  }

  static connect(port) {
    return new Promise((resolve, reject) => {
      const socket = createConnection({ host: '127.0.0.1', port }, () => {
        const client = new Marionette(socket);
        client.waiting.push(() => resolve(client));  // the server's greeting
      });
      socket.on('error', reject);
    });
  }

  call(command, parameters = {}) {
    return new Promise((resolve, reject) => {
      this.waiting.push(([, , error, result]) =>
        error ? reject(new Error(`${command}: ${JSON.stringify(error)}`)) : resolve(result),
      );
      const body = JSON.stringify([0, this.nextId++, command, parameters]);
      this.socket.write(`${Buffer.byteLength(body)}:${body}`);
    });
  }
}

const firefoxBinary = onPath('firefox-esr') ?? onPath('firefox');
const firefox = {
  name: 'Firefox',
  missing: firefoxBinary ? null : 'firefox-esr is not installed',
  async see(url, script) {
    const profile = mkdtempSync(join(tmpdir(), 'pixpage-firefox-'));
    const port = await freePort();
    // No first-run pages, updates or telemetry: the network is closed here.
    writeFileSync(
      join(profile, 'user.js'),
      [
        `user_pref("marionette.port", ${port});`,
        'user_pref("browser.shell.checkDefaultBrowser", false);',
        'user_pref("app.update.enabled", false);',
        'user_pref("datareporting.policy.dataSubmissionEnabled", false);',
        'user_pref("toolkit.telemetry.enabled", false);',
      ].join('\n'),
    );
    const child = spawn(
      firefoxBinary,
      ['--headless', '--marionette', '--no-remote', '--profile', profile, 'about:blank'],
      { stdio: 'ignore' },
    );
    let client;
    try {
      client = await retry('Firefox', () => within(2, 'Marionette', Marionette.connect(port)));
      const call = (command, parameters) =>
        within(60, command, client.call(command, parameters));
      await call('WebDriver:NewSession', {});
      // Navigate returns once the page has loaded, its images included.
      await call('WebDriver:Navigate', { url });
      const { value } = await call('WebDriver:ExecuteScript', { script, args: [] });
      return value;
    } finally {
      client?.socket.destroy();
      stop(child);
      rmSync(profile, { recursive: true, force: true });
    }
  },
};

const webkitDriver = onPath('WebKitWebDriver');
const miniBrowser = firstRunnable([
  '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
  '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.0/MiniBrowser',
  '/usr/lib/aarch64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
]);
const xvfb = onPath('Xvfb');
const webkit = {
  name: 'WebKitGTK',
  missing: !webkitDriver
    ? 'WebKitWebDriver is not installed (webkit2gtk-driver)'
    : !miniBrowser
      ? 'MiniBrowser is not installed'
      : !xvfb
        ? 'Xvfb is not installed'
        : null,
  async see(url, script) {
    // Xvfb takes a free display of its own and says which on fd 3.
    const screen = spawn(xvfb, ['-displayfd', '3', '-nolisten', 'tcp'], {
      stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
    });
    const port = await freePort();
    let driver;
    try {
      const display = await new Promise((resolve, reject) => {
        let said = '';
        screen.stdio[3].on('data', (data) => {
          said += data;
          if (said.includes('\n')) resolve(`:${said.trim()}`);
        });
        screen.on('exit', () => reject(new Error('Xvfb did not start')));
        setTimeout(() => reject(new Error('Xvfb named no display')), 15000).unref();
      });
      driver = spawn(webkitDriver, [`--port=${port}`], {
        stdio: 'ignore',
        env: { ...process.env, DISPLAY: display },
      });
      return await this.session(port, url, script);
    } finally {
      if (driver) stop(driver);
      stop(screen);
    }
  },
  async session(port, url, script) {
    const base = `http://127.0.0.1:${port}`;
    // No answer within a minute is a failure, not a wait without end.
    const ask = async (method, path, body, seconds = 60) => {
      const response = await fetch(base + path, {
        method,
        headers: { 'Content-Type': 'application/json' },
        body: body === undefined ? undefined : JSON.stringify(body),
        signal: AbortSignal.timeout(seconds * 1000),
      });
      const answer = await response.json();
      if (!response.ok) throw new Error(`${path}: ${JSON.stringify(answer)}`);
      return answer.value;
    };
    await retry('WebKitWebDriver', () => ask('GET', '/status', undefined, 2));
    const options = { binary: miniBrowser, args: ['--automation'] };
    const session = await ask('POST', '/session', {
      capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': options } },
    });
    const id = session.sessionId;
    try {
      await ask('POST', `/session/${id}/url`, { url });
      return await ask('POST', `/session/${id}/execute/sync`, { script, args: [] });
    } finally {
      await ask('DELETE', `/session/${id}`).catch(() => {});
    }
  },
};

export const browsers = [chromium, firefox, webkit];
