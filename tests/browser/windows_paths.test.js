// The lists of paths that Windows users make of their own folders, read by the Windows build
// under Wine (PIXPAGE_WINDOWS_BUILD): full paths as `dir /s /b` writes them, relative paths,
// paths on the current drive and names on a share, in code page 850 with å, ä and ö in the
// folders' names (the page's own folder among them), in UTF-16 and UTF-8, and in code page 932,
// whose 表 and ソ end in the byte of \. A browser on Windows cannot run here; what it does with
// a link is done instead: each value of the page's attributes is resolved by Node's URL parser
// against the page's file:///Z:/ URL (file://server/share/ for a page on a share) and taken to
// a Windows path as a browser on Windows takes a file: URL (a drive, or a share's host; an
// escaped separator, %5C or %2F, is refused, and the escapes are UTF-8), and each path must be
// an existing file of the list under Wine's drive Z: or on the share. A share is a folder of
// the Wine prefix, dosdevices/unc/SERVER/SHARE, which Wine's own calls take \\SERVER\SHARE for.
// The pages whose links are relative are opened in every installed browser too.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  copyFileSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  realpathSync,
  rmSync,
  writeFileSync,
} from 'node:fs';
import { homedir, tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { browsers } from './browsers.js';
import { makeGif, pixpageExe, run, runIn, windowsBuild, wine } from './programs.js';
import { seePage } from './seen.js';

const prefix = process.env.WINEPREFIX ?? join(homedir(), '.wine');
const noWindows = wine ? false : 'no Windows build (PIXPAGE_WINDOWS_BUILD) and Wine';

// The letters of the names in the two code pages, the rest of them ASCII.
const codePages = {
  850: { å: [0x86], ä: [0x84], ö: [0x94], Å: [0x8f], Ä: [0x8e], Ö: [0x99] },
  932: { 表: [0x95, 0x5c], ソ: [0x83, 0x5c], 写: [0x8e, 0xca], 真: [0x90, 0x5e] },
};
function inCodePage(page, text) {
  return Buffer.from(
    [...text].flatMap((c) => {
      if (c.charCodeAt(0) < 0x80) return [c.charCodeAt(0)];
      const bytes = codePages[page][c];
      if (!bytes) throw new Error(`${c} is not in the table of code page ${page}`);
      return bytes;
    }),
  );
}
const crlf = '\r\n';
const lines = (page, names) =>
  page === 'utf-16'
    ? Buffer.from('\uFEFF' + names.map((n) => n + crlf).join(''), 'utf16le')
    : page === 'utf-8'
      ? Buffer.from(names.map((n) => n + crlf).join(''))
      : Buffer.concat(names.map((n) => inCodePage(page, n + crlf)));

// Wine's name of a Linux path on its drive Z:.
const onZ = (path) => 'Z:' + path.replaceAll('/', '\\');

let top; // the test's folder
let swedish; // ...\Björn\Pictures: Björn\a.gif, Åsa och Per\a.gif, sub\a.gif
let japanese; // ...\写真: 表.gif, sub\ソ.gif
const server = `pixpage-${process.pid}`;
let share; // \\server\pics: Björn\b.gif, sub\b.gif
let locales; // the locales Wine is run in, made here with localedef (LOCPATH)
const results = new Map(); // list to { folder, pageUrl, page, seen }

// Runs `command` in `folder` with Wine in `locale`.
function inLocale(folder, command, locale) {
  const env = { ...process.env, LOCPATH: locales, LANG: locale };
  delete env.LC_ALL;
  return runIn(folder, command, { log: join(top, 'run.log'), env });
}

// Runs `lines` in Wine's cmd, from a batch file: a command line of its own would go through
// Wine's quoting of arguments, which cmd does not read.
function inCmd(folder, lines, locale) {
  const batch = join(top, 'run.bat');
  writeFileSync(batch, ['@echo off', ...lines, ''].join('\r\n'));
  return inLocale(folder, [wine, 'cmd', '/c', onZ(batch)], locale);
}

// Each list: how it is made, in which locale Wine runs (its code pages: sv_SE 850 and 1252,
// ja_JP 932), where the tool runs (the folder of the page), and the files it names.
const lists = [
  {
    how: "dir /s /b of Wine's cmd (ANSI, 1252; Windows writes the console's)",
    locale: 'sv_SE.UTF-8',
    dir: 'dir /s /b *.gif > giffar.txt',
    inCodePage: true,
    where: () => swedish,
    files: () => ['Björn/a.gif', 'Åsa och Per/a.gif', 'sub/a.gif'].map((f) => join(swedish, f)),
  },
  {
    how: 'dir /s /b in a Command Prompt, code page 850',
    locale: 'sv_SE.UTF-8',
    bytes: () =>
      lines(
        850,
        ['Björn/a.gif', 'Åsa och Per/a.gif', 'sub/a.gif'].map((f) => onZ(join(swedish, f))),
      ),
    where: () => swedish,
    files: () => ['Björn/a.gif', 'Åsa och Per/a.gif', 'sub/a.gif'].map((f) => join(swedish, f)),
  },
  {
    how: 'relative paths, typed or listed in a subfolder, code page 850',
    locale: 'sv_SE.UTF-8',
    bytes: () => lines(850, ['Björn\\a.gif', 'Åsa och Per\\a.gif', 'sub\\a.gif']),
    where: () => swedish,
    files: () => ['Björn/a.gif', 'Åsa och Per/a.gif', 'sub/a.gif'].map((f) => join(swedish, f)),
    relative: true,
  },
  {
    how: 'paths on the current drive, code page 850',
    locale: 'sv_SE.UTF-8',
    bytes: () =>
      lines(
        850,
        [`${join(swedish, 'Björn/a.gif')}`, `${join(swedish, 'sub/a.gif')}`].map((p) =>
          p.replaceAll('/', '\\'),
        ),
      ),
    where: () => swedish,
    files: () => ['Björn/a.gif', 'sub/a.gif'].map((f) => join(swedish, f)),
  },
  {
    how: 'full and relative paths in UTF-16 (Windows PowerShell 5.1)',
    locale: 'sv_SE.UTF-8',
    bytes: () => lines('utf-16', [onZ(join(swedish, 'Åsa och Per/a.gif')), 'Björn\\a.gif']),
    where: () => swedish,
    files: () => ['Åsa och Per/a.gif', 'Björn/a.gif'].map((f) => join(swedish, f)),
  },
  {
    how: 'full and relative paths in UTF-8 (PowerShell 7)',
    locale: 'sv_SE.UTF-8',
    bytes: () =>
      lines('utf-8', [onZ(join(swedish, 'Björn/a.gif')), 'Åsa och Per/a.gif', 'sub\\a.gif']),
    where: () => swedish,
    files: () => ['Björn/a.gif', 'Åsa och Per/a.gif', 'sub/a.gif'].map((f) => join(swedish, f)),
  },
  {
    how: 'a share, as dir /s /b of \\\\server\\pics writes it, code page 850',
    locale: 'sv_SE.UTF-8',
    bytes: () => lines(850, [`\\\\${server}\\pics\\Björn\\b.gif`, `//${server}/pics/sub/b.gif`]),
    where: () => swedish,
    files: () => ['Björn/b.gif', 'sub/b.gif'].map((f) => join(share, f)),
  },
  {
    how: "dir /s /b of a share by Wine's cmd",
    locale: 'sv_SE.UTF-8',
    // Written in the share's folder and brought to the page's: a batch file is read in the
    // console's code page, which has no ö of the page's folder.
    dir: () => [`cd /d \\\\${server}\\pics\\sub`, 'dir /s /b *.gif > giffar.txt'],
    listedIn: () => join(share, 'sub'),
    where: () => swedish,
    files: () => [join(share, 'sub/b.gif')],
  },
  {
    how: 'paths on the current share, from a page in its folder, code page 850',
    locale: 'sv_SE.UTF-8',
    bytes: () => lines(850, ['\\Björn\\b.gif', '\\sub\\b.gif']),
    onShare: true,
    where: () => share,
    files: () => ['Björn/b.gif', 'sub/b.gif'].map((f) => join(share, f)),
  },
  {
    how: "dir /s /b of Wine's cmd, code page 932",
    locale: 'ja_JP.UTF-8',
    dir: 'dir /s /b *.gif > giffar.txt',
    inCodePage: true,
    where: () => japanese,
    files: () => ['表.gif', 'sub/ソ.gif'].map((f) => join(japanese, f)),
  },
  {
    how: 'relative paths, code page 932',
    locale: 'ja_JP.UTF-8',
    bytes: () => lines(932, ['表.gif', 'sub\\ソ.gif']),
    where: () => japanese,
    files: () => ['表.gif', 'sub/ソ.gif'].map((f) => join(japanese, f)),
    relative: true,
  },
];

// Makes a locale for Wine once in the build's folder (localedef, from Debian's locales).
function makeLocale(name) {
  const [language, charmap] = name.split('.');
  const folder = join(locales, name);
  if (existsSync(join(folder, 'LC_CTYPE'))) return true;
  const made = run(['localedef', '-i', language, '-f', charmap, folder]);
  return made.status === 0 || existsSync(join(folder, 'LC_CTYPE'));
}

let noLocales = false;

before(async () => {
  if (noWindows) return;
  locales = join(windowsBuild, 'locales');
  mkdirSync(locales, { recursive: true });
  if (!lists.every(({ locale }) => makeLocale(locale))) {
    noLocales = 'localedef could not make sv_SE.UTF-8 and ja_JP.UTF-8 (Debian package locales)';
    return;
  }
  top = realpathSync(mkdtempSync(join(tmpdir(), 'pixpage-paths-')));
  swedish = join(top, 'Björn', 'Pictures');
  japanese = join(top, '写真');
  share = join(prefix, 'dosdevices', 'unc', server, 'pics');
  for (const f of ['Björn/a.gif', 'Åsa och Per/a.gif', 'sub/a.gif'])
    makeGif(join(swedish, f), 7, 5);
  for (const f of ['表.gif', 'sub/ソ.gif']) makeGif(join(japanese, f), 7, 5);
  for (const f of ['Björn/b.gif', 'sub/b.gif']) makeGif(join(share, f), 7, 5);

  for (const list of lists) {
    const folder = list.where();
    rmSync(join(folder, 'giffar.txt'), { force: true });
    if (list.dir) {
      const listed = inCmd(
        folder,
        typeof list.dir === 'function' ? list.dir() : [list.dir],
        list.locale,
      );
      assert.equal(listed.status, 0, `${list.how}: ${listed.output}`);
      // The share lies in the Wine prefix, which need not be on the file system of the folder.
      if (list.listedIn) {
        copyFileSync(join(list.listedIn(), 'giffar.txt'), join(folder, 'giffar.txt'));
        rmSync(join(list.listedIn(), 'giffar.txt'));
      }
    } else {
      writeFileSync(join(folder, 'giffar.txt'), list.bytes());
    }
    const listBytes = readFileSync(join(folder, 'giffar.txt'));
    // The tool runs in a folder of the share as a Command Prompt starts it there.
    const ran = list.onShare
      ? inCmd(folder, [`cd /d \\\\${server}\\pics`, `"${onZ(pixpageExe)}"`], list.locale)
      : inLocale(folder, [wine, pixpageExe], list.locale);
    assert.equal(ran.status, 0, `${list.how}: ${ran.output}`);
    const pageUrl = list.onShare
      ? `file://${server}/pics/mygifs.htm`
      : `file:///Z:${pathToFileURL(join(folder, 'mygifs.htm')).pathname}`;
    const result = {
      folder,
      pageUrl,
      list: listBytes,
      page: readFileSync(join(folder, 'mygifs.htm')),
      seen: {},
    };
    if (list.relative) {
      for (const browser of browsers.filter((b) => !b.missing)) {
        result.seen[browser.name] = await seePage(
          browser,
          pathToFileURL(join(folder, 'mygifs.htm')).href,
        );
      }
    }
    results.set(list.how, result);
  }
});

after(() => {
  if (top) rmSync(top, { recursive: true, force: true });
  rmSync(join(prefix, 'dosdevices', 'unc', server), { recursive: true, force: true });
});

// The values of the page's attributes (each entry's SRC, HREF and SRC), as HTML reads them.
function attributeValues(page) {
  const text = page.toString('latin1');
  return [...text.matchAll(/(?:SRC|HREF)="([^"]*)"/g)]
    .map((m) => m[1].replaceAll('&amp;', '&'))
    .filter((value) => !value.startsWith('https://pixpage.'));
}

// The Windows path that a browser on Windows opens for a file: URL, or why it opens none.
function windowsPath(url) {
  if (url.protocol !== 'file:') return `not a file: ${url.href}`;
  if (/%5C|%2F/i.test(url.pathname)) return `an escaped separator: ${url.href}`;
  const bytes = [];
  const path = url.pathname;
  for (let i = 0; i < path.length; ++i) {
    if (path[i] === '%') {
      bytes.push(parseInt(path.slice(i + 1, i + 3), 16));
      i += 2;
    } else {
      bytes.push(...Buffer.from(path[i]));
    }
  }
  let decoded;
  try {
    decoded = new TextDecoder('utf-8', { fatal: true }).decode(Buffer.from(bytes));
  } catch {
    return `not UTF-8: ${url.href}`;
  }
  const windows = decoded.replaceAll('/', '\\');
  if (url.host) return `\\\\${url.host}${windows}`;
  if (!/^\\[A-Za-z]:\\/.test(windows)) return `no drive: ${url.href}`;
  return windows.slice(1);
}

// Where Wine keeps the file of a Windows path: Z: is /, a share is in the prefix.
function linuxPath(windows) {
  if (windows.startsWith('\\\\')) {
    return join(prefix, 'dosdevices', 'unc', ...windows.slice(2).split('\\'));
  }
  if (/^[Zz]:\\/.test(windows)) return windows.slice(2).replaceAll('\\', '/');
  if (/^[A-Za-z]:\\/.test(windows))
    return join(
      prefix,
      'dosdevices',
      windows.slice(0, 2).toLowerCase(),
      ...windows.slice(3).split('\\'),
    );
  return null;
}

for (const list of lists) {
  const skip = () => noWindows || noLocales;
  test(
    `windows, ${list.how}: every link a file of the list, as a browser on Windows opens it`,
    { skip: noWindows },
    (t) => {
      if (skip()) return t.skip(skip());
      const { pageUrl, page, list: listBytes } = results.get(list.how);
      if (list.inCodePage)
        assert.ok(
          [...listBytes].some((b) => b >= 0x80),
          `the list is ASCII: ${listBytes}`,
        );
      const reached = attributeValues(page).map((value) => {
        const windows = windowsPath(new URL(value, pageUrl));
        const file = linuxPath(windows);
        return file && existsSync(file) ? file : `${value}: ${windows}, no file`;
      });
      const expected = list.files().flatMap((file) => [file, file, file]);
      assert.deepEqual(reached.sort(), expected.sort());
    },
  );
  if (!list.relative) continue;
  for (const browser of browsers) {
    test(
      `windows, ${list.how}, ${browser.name}: every image shown, every link its file`,
      { skip: noWindows || browser.missing || false },
      (t) => {
        if (skip()) return t.skip(skip());
        const { folder, seen } = results.get(list.how);
        const page = seen[browser.name];
        const fileOf = (url) => fileURLToPath(url);
        assert.deepEqual(
          page.images.map((img, i) => ({
            href: fileOf(page.links[i].href),
            src: fileOf(page.links[i].src),
            loaded: img.complete && img.width === 7 && img.height === 5,
          })),
          list.files().map((file) => ({ href: file, src: file, loaded: true })),
        );
        assert.ok(
          page.links.slice(0, -1).every(({ href }) => href.startsWith(pathToFileURL(folder).href)),
        );
      },
    );
  }
}

// In code page 932 a name that no reading names keeps its bytes, and the 5C that ends 表 is the
// second byte of that character, no separator: it stays %5C in the URL.
test(
  'windows, code page 932: a name that names no file keeps the second byte of its characters',
  { skip: noWindows },
  (t) => {
    if (noWindows || noLocales) return t.skip(noWindows || noLocales);
    writeFileSync(join(japanese, 'giffar.txt'), lines(932, ['表x.gif', 'sub\\ソx.gif']));
    const ran = inLocale(japanese, [wine, pixpageExe], 'ja_JP.UTF-8');
    assert.equal(ran.status, 0, ran.output);
    const values = [...new Set(attributeValues(readFileSync(join(japanese, 'mygifs.htm'))))];
    assert.deepEqual(values, ['%95%5Cx.gif', 'sub/%83%5Cx.gif']);
  },
);
