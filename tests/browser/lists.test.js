// The lists that the usual tools write, in a folder of älg.gif, båt.gif and sjö.gif: each page
// opened in every installed browser, with every image loaded and every link an existing file.
// On Linux a file's name is its bytes, so a page whose links reach these files holds the UTF-8
// of their names. The lists in a code page are read by the Windows build (under Wine, where
// PIXPAGE_WINDOWS_BUILD names its folder); the Linux build keeps their bytes.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { browsers } from './browsers.js';
import { gifgen, makeGif, pixpage, pixpageExe, runIn, wine } from './programs.js';
import { seePage } from './seen.js';

const windows = wine ? [wine, pixpageExe] : null;

const files = [
  { name: 'älg.gif', cp850: [0x84], windows1252: [0xe4], width: 31, height: 17 },
  { name: 'båt.gif', cp850: [0x86], windows1252: [0xe5], width: 37, height: 19 },
  { name: 'sjö.gif', cp850: [0x94], windows1252: [0xf6], width: 41, height: 23 },
];
const crlf = '\r\n';
const lines = files.map(({ name }) => name + crlf).join('');

// The one letter of each name in a code page's byte, the rest as it is.
function inCodePage(page) {
  return Buffer.concat(
    files.flatMap(({ name, ...bytes }) => {
      const [before, after] = name.split(/[äåö]/);
      return [Buffer.from(before), Buffer.from(bytes[page]), Buffer.from(after + crlf)];
    }),
  );
}

function utf16be(text) {
  const bytes = Buffer.from(text, 'utf16le');
  return bytes.swap16();
}

const lists = [
  { how: 'Windows PowerShell 5.1: UTF-16 LE', bytes: Buffer.from('\uFEFF' + lines, 'utf16le') },
  { how: 'UTF-16 BE', bytes: utf16be('\uFEFF' + lines) },
  { how: 'Notepad, UTF-8 with BOM', bytes: Buffer.from('\uFEFF' + lines) },
  { how: 'PowerShell 7, chcp 65001: UTF-8', bytes: Buffer.from(lines) },
  { how: 'dir /b in a Command Prompt: code page 850', bytes: inCodePage('cp850'), windowsOnly: true },
  { how: 'Notepad, ANSI: windows-1252', bytes: inCodePage('windows1252'), windowsOnly: true },
  { how: "dir /b of Wine's cmd", fromWineDir: true, windowsOnly: true },
];

let dir;
const seen = new Map();  // `${tool} ${list} ${browser}` to what the browser showed

// Runs `command` in `folder`, its output in a log beside the folder.
function run(folder, command) {
  return runIn(folder, command, { log: join(dir, `${folder.split('/').at(-1)}.log`) });
}

function makeFolder(name) {
  const folder = join(dir, name);
  mkdirSync(folder);
  for (const { name: file, width, height } of files) {
    makeGif(join(folder, file), width, height);
  }
  return folder;
}

before(async () => {
  for (const binary of [pixpage, gifgen]) {
    assert.ok(existsSync(binary), `${binary} is missing: build the project first`);
  }
  dir = mkdtempSync(join(tmpdir(), 'pixpage-lists-'));
  const tools = [['linux', [pixpage]], ...(windows ? [['windows', windows]] : [])];
  let n = 0;
  for (const [tool, command] of tools) {
    for (const list of lists) {
      if (list.windowsOnly && tool !== 'windows') continue;
      const folder = makeFolder(String(++n));
      if (list.fromWineDir) {
        const listed = run(folder, [wine, 'cmd', '/c', 'dir /b *.gif > giffar.txt']);
        assert.equal(listed.status, 0, `dir /b: ${listed.output}`);
      } else {
        writeFileSync(join(folder, 'giffar.txt'), list.bytes);
      }
      const ran = run(folder, command);
      assert.equal(ran.status, 0, `${tool}, ${list.how}: ${ran.output}`);
      const url = pathToFileURL(join(folder, 'mygifs.htm')).href;
      for (const browser of browsers.filter((b) => !b.missing)) {
        seen.set(`${tool} ${list.how} ${browser.name}`, {
          folder,
          page: await seePage(browser, url),
        });
      }
    }
  }
});

after(() => {
  if (dir) rmSync(dir, { recursive: true, force: true });
});

// The file of a file: URL, its %XX as bytes.
function fileOf(url) {
  return Buffer.from(decodeURIComponent(new URL(url).pathname)).toString();
}

for (const tool of ['linux', 'windows']) {
  for (const list of lists) {
    if (list.windowsOnly && tool !== 'windows') continue;
    for (const browser of browsers) {
      const skip =
        browser.missing ??
        (tool === 'windows' && !windows ? 'no Windows build (PIXPAGE_WINDOWS_BUILD) and Wine' : false);
      test(`${tool}, ${list.how}, ${browser.name}: every image shown, every link its file`, { skip }, () => {
        const { folder, page } = seen.get(`${tool} ${list.how} ${browser.name}`);
        // dir /b lists the folder in the order it keeps.
        const shown = page.images
          .map((img, i) => {
            const href = page.links[i]?.href ?? '';
            return {
              file: fileOf(href).slice(folder.length + 1),
              exists: existsSync(fileOf(href)) && existsSync(fileOf(page.links[i].src)),
              size: img.complete && img.width > 0 ? `${img.width}x${img.height}` : 'not loaded',
            };
          })
          .sort((a, b) => a.file.localeCompare(b.file));
        assert.deepEqual(
          shown,
          files
            .map(({ name, width, height }) => ({ file: name, exists: true, size: `${width}x${height}` }))
            .sort((a, b) => a.file.localeCompare(b.file)),
        );
        const texts = page.links.slice(0, files.length).map((link) => link.text).sort();
        assert.deepEqual(texts, files.map(({ name }) => name).sort());
      });
    }
  }
}
