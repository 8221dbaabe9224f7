// Runs pixpage on GIF files with awkward names, opens the page it wrote in headless Chromium
// over file:// and checks what a user would see: every image shown, every link reaching its
// file, the names readable, and the footer.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import {
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  renameSync,
  rmSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { launchChromium } from './chromium.js';

const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const pixpage = process.env.PIXPAGE_BINARY ?? join(repoRoot, 'build/pixpage');
const gifgen = process.env.GIFGEN_BINARY ?? join(repoRoot, 'build/gifgen');
const screenshotPath = join(dirname(pixpage), 'browser-test.png');

// The home-page URL has one definition, in the page format's header.
const homePageUrl = (() => {
  const header = readFileSync(join(repoRoot, 'src/generator/page_format.h'), 'utf8');
  const match = header.match(/kHomePageUrl\s*=\s*"([^"]*)"/);
  if (!match) throw new Error('kHomePageUrl not found in src/generator/page_format.h');
  return match[1];
})();

const utf8 = (text) => Buffer.from(text, 'utf8');

// Each name is a legal Linux file name that a raw copy into the page would break one way or
// another. `line` says how it stands in the list file; each file gets its own size, so a loaded
// image can be told from a wrong one.
const names = [
  ['my pic.gif', 'line'],
  ['tab\there.gif', 'line'],
  ['rock&roll.gif', 'line'],
  ['say "hi".gif', 'line'],
  ["it's.gif", 'line'],
  ['a<b>c.gif', 'line'],
  ['#1.gif', 'comma'],
  ['why?.gif', 'comma'],
  ['a:b.gif', 'comma'],
  ['100%41.gif', 'line'],
  ['back\\slash.gif', 'line'],
  ['semi;colon.gif', 'line'],
  ['pipe|line.gif', 'line'],
  ['caret^.gif', 'line'],
  ['tick`s.gif', 'line'],
  ['{braces}.gif', 'line'],
  ['blåbär.gif', 'line'],
  [Buffer.concat([utf8('bl'), Buffer.from([0xe5]), utf8('.gif')]), 'line'],
  ['fish&amp;chips.gif', 'line'],
  ['a, b.gif', 'quoted'],
  ['sub/in the folder.gif', 'line'],
].map(([name, line], i) => ({
  name: Buffer.isBuffer(name) ? name : utf8(name),
  line,
  width: 20 + 3 * i,
  height: 12 + i,
}));

// A name as it can be read in a failure message: other bytes than printable ASCII as \xNN.
function show(bytes) {
  let out = '';
  for (const byte of bytes) {
    const printable = byte >= 0x20 && byte < 0x7f;
    out += printable ? String.fromCharCode(byte) : `\\x${byte.toString(16).padStart(2, '0')}`;
  }
  return out;
}

// The list file: CR LF line ends, the names marked `comma` together on one line, and the
// quoted one in double quotes (its comma would end it otherwise).
function listFile() {
  const crlf = Buffer.from('\r\n');
  const lines = [];
  const commaLine = [];
  for (const { name, line } of names) {
    if (line === 'comma') {
      if (commaLine.length === 0) lines.push(commaLine);
      else commaLine.push(Buffer.from(','));
      commaLine.push(name);
    } else if (line === 'quoted') {
      lines.push([Buffer.from('"'), name, Buffer.from('"')]);
    } else {
      lines.push([name]);
    }
  }
  return Buffer.concat(lines.flatMap((parts) => [...parts, crlf]));
}

function today() {
  const now = new Date();
  const two = (n) => String(n).padStart(2, '0');
  return `${two(now.getMonth() + 1)}-${two(now.getDate())}-${now.getFullYear()}`;
}

// "%XX" back to its byte: the file path a file: URL names, as bytes.
function pathBytes(fileUrl) {
  const path = new URL(fileUrl).pathname;
  const bytes = [];
  for (let i = 0; i < path.length; ++i) {
    if (path[i] === '%' && /^[0-9A-Fa-f]{2}$/.test(path.slice(i + 1, i + 3))) {
      bytes.push(parseInt(path.slice(i + 1, i + 3), 16));
      i += 2;
    } else {
      bytes.push(...utf8(path[i]));
    }
  }
  return Buffer.from(bytes);
}

let dir;
let browser;
let seen;
let datesAround;

before(async () => {
  for (const binary of [pixpage, gifgen]) {
    assert.ok(existsSync(binary), `${binary} is missing: build the project first`);
  }
  dir = mkdtempSync(join(tmpdir(), 'pixpage-browser-'));
  mkdirSync(join(dir, 'sub'));
  // The generator takes its file name as a string, which cannot carry a lone Latin-1 byte:
  // each image is written under a plain name and then renamed to its real one.
  const scratch = join(dir, 'scratch.gif');
  names.forEach(({ name, width, height }, i) => {
    const color = ((0x3050a0 + i * 0x0b1d07) & 0xffffff).toString(16).padStart(6, '0');
    execFileSync(gifgen, [scratch, String(width), String(height), color]);
    renameSync(scratch, Buffer.concat([utf8(dir + '/'), name]));
  });
  writeFileSync(join(dir, 'giffar.txt'), listFile());

  const dateBefore = today();
  const run = spawnSync(pixpage, [], { cwd: dir, stdio: ['ignore', 'pipe', 'pipe'] });
  assert.equal(run.status, 0, `pixpage failed: ${run.stdout}${run.stderr}`);

  browser = await launchChromium();
  const page = await browser.newPage();
  await page.goto(pathToFileURL(join(dir, 'mygifs.htm')).href, { waitUntil: 'load' });
  seen = await page.evaluate(() => ({
    characterSet: document.characterSet,
    images: [...document.images].map((img) => ({
      complete: img.complete,
      width: img.naturalWidth,
      height: img.naturalHeight,
    })),
    links: [...document.querySelectorAll('a')].map((a) => ({
      href: a.href,
      src: a.hasAttribute('src') ? new URL(a.getAttribute('src'), document.baseURI).href : null,
      hrefAttribute: a.getAttribute('href'),
      text: a.textContent,
    })),
    footer: document.querySelector('font')?.textContent ?? null,
  }));
  await page.screenshot({ path: screenshotPath, fullPage: true });
  datesAround = [dateBefore, today()];
});

after(async () => {
  await browser?.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

test('the page shows one image and one link per name, then the footer link', () => {
  assert.equal(seen.images.length, names.length);
  assert.equal(seen.links.length, names.length + 1);
});

test('every image has loaded, each from its own file', () => {
  const loaded = seen.images.map((img, i) => ({
    name: show(names[i]?.name ?? []),
    size: img.complete && img.width > 0 ? `${img.width}x${img.height}` : 'not loaded',
  }));
  assert.deepEqual(
    loaded,
    names.map(({ name, width, height }) => ({ name: show(name), size: `${width}x${height}` })),
  );
});

test('every link and its SRC reach the file of their name', () => {
  const reached = (url) => {
    if (url === null || !url.startsWith('file:')) return `not a file: ${url}`;
    const path = pathBytes(url);
    return existsSync(path) ? show(path.subarray(dir.length + 1)) : `missing: ${show(path)}`;
  };
  const links = seen.links
    .slice(0, names.length)
    .map((link) => ({ href: reached(link.href), src: reached(link.src) }));
  assert.deepEqual(
    links,
    names.map(({ name }) => ({ href: show(name), src: show(name) })),
  );
});

test('the link texts read as the names', () => {
  // A name's bytes read in the page's own character set, as the browser shows them.
  const decoder = new TextDecoder(seen.characterSet);
  assert.deepEqual(
    seen.links.slice(0, names.length).map((link) => link.text),
    names.map(({ name }) => decoder.decode(name)),
  );
});

test("the footer shows today's date and links to the home page", () => {
  const footerLink = seen.links.at(-1);
  assert.equal(footerLink.hrefAttribute, homePageUrl);
  assert.equal(footerLink.text, ' PIXPAGE v 1.0');
  const date = seen.footer?.slice(0, 10);
  assert.ok(datesAround.includes(date), `footer date ${date}, today is ${datesAround[1]}`);
  assert.equal(seen.footer, `${date} PIXPAGE v 1.0`);
});
