// Runs pixpage on GIF files with awkward names, opens the page it wrote over file:// in
// headless Chromium, Firefox and WebKitGTK (those installed) and checks what a user would see:
// every image shown, every link reaching its file on this host, the names readable as UTF-8
// whatever character set the browser guesses and as their bytes in the one it takes, and the
// footer.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  realpathSync,
  renameSync,
  rmSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { browsers } from './browsers.js';
import { gifgen, makeGif, pixpage, plainFooter, plainPage, run } from './programs.js';
import { seePage } from './seen.js';

const screenshotPath = join(dirname(pixpage), 'browser-test.png');

const utf8 = (text) => Buffer.from(text, 'utf8');

// Each name is a legal Linux file name that a raw copy into the page would break one way or
// another. `line` says how it stands in the list file; each file gets its own size, so a loaded
// image can be told from a wrong one.
const fixedNames = [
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
  ['[brackets].gif', 'line'],
  ['x|y.gif', 'line'],
  ['%2e%2e.gif', 'line'],
  [' lead.gif', 'quoted'],
  ['trail.gif ', 'quoted'],
  ['  both ends  .gif  ', 'quoted'],
  ['blåbär.gif', 'line'],
  [Buffer.concat([utf8('bl'), Buffer.from([0xe5]), utf8('.gif')]), 'line'],
  [Buffer.concat([Buffer.from([0xc9]), utf8('T'), Buffer.from([0xc9, 0x80]), utf8('.gif')]), 'line'],
  ['日本語の画像.gif', 'line'],
  ['😀 smile.gif', 'line'],
  ['café€.gif', 'line'],
  ['fish&amp;chips.gif', 'line'],
  ['a, b.gif', 'quoted'],
  [' //far away.gif', 'quoted'],
  ['sub/in the folder.gif', 'line'],
];

// A name that begins with // and, read as a path on this host, names a file of the gallery: a
// browser that took it for a host name would not find the image.
const farName = 'far away.gif';

function named([name, line], i) {
  return {
    name: Buffer.isBuffer(name) ? name : utf8(name),
    line,
    width: 20 + 3 * i,
    height: 12 + i,
  };
}

// A name as it can be read in a failure message: other bytes than printable ASCII as \xNN.
function show(bytes) {
  let out = '';
  for (const byte of bytes) {
    const printable = byte >= 0x20 && byte < 0x7f;
    out += printable ? String.fromCharCode(byte) : `\\x${byte.toString(16).padStart(2, '0')}`;
  }
  return out;
}

// A name as the page's link text must show it in a page read in `characterSet`: each
// well-formed UTF-8 sequence as its character, every other byte as that character set reads it.
function asShown(bytes, characterSet) {
  const strictUtf8 = new TextDecoder('utf-8', { fatal: true });
  const pageCharacters = new TextDecoder(characterSet);
  let text = '';
  for (let i = 0; i < bytes.length; ) {
    let length = 1;
    for (let n = 2; n <= 4 && bytes[i] >= 0x80; ++n) {
      try {
        const decoded = strictUtf8.decode(bytes.subarray(i, i + n));
        if ([...decoded].length === 1) {
          length = n;
          break;
        }
      } catch {
        // not a sequence of n bytes
      }
    }
    const piece = bytes.subarray(i, i + length);
    text += length > 1 ? strictUtf8.decode(piece) : pageCharacters.decode(piece);
    i += length;
  }
  return text;
}

function isUtf8(bytes) {
  try {
    new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    return true;
  } catch {
    return false;
  }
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

// Where a name's file is: a name that begins with / is a path from the root.
function fileOf(name) {
  return name[0] === 0x2f ? name : Buffer.concat([utf8(dir + '/'), name]);
}

// A path with each run of slashes as one, as the system reads it.
function singleSlashes(path) {
  return Buffer.from(path.filter((byte, i) => byte !== 0x2f || path[i - 1] !== 0x2f));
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
let names;
let pageBytes;
// The footer of the day the run was made on, as the plain model of the page writes it: the
// footers of the days before and after it, which are one unless the run was made at midnight.
let footersAround;
// What each browser shows, by its name; a browser that is not installed is skipped.
const seen = {};

before(async () => {
  for (const binary of [pixpage, gifgen, plainPage]) {
    assert.ok(existsSync(binary), `${binary} is missing: build the project first`);
  }
  dir = realpathSync(mkdtempSync(join(tmpdir(), 'pixpage-browser-')));
  mkdirSync(join(dir, 'sub'));
  mkdirSync(join(dir, ' '));
  names = [...fixedNames, [`/${dir}/${farName}`, 'line']].map(named);
  // The generator takes its file name as a string, which cannot carry a lone Latin-1 byte:
  // each image is written under a plain name and then renamed to its real one.
  const scratch = join(dir, 'scratch.gif');
  names.forEach(({ name, width, height }, i) => {
    const color = ((0x3050a0 + i * 0x0b1d07) & 0xffffff).toString(16).padStart(6, '0');
    makeGif(scratch, width, height, color);
    renameSync(scratch, fileOf(name));
  });
  writeFileSync(join(dir, 'giffar.txt'), listFile());

  const footerBefore = plainFooter(new Date());
  const ran = run([pixpage], { cwd: dir });
  assert.equal(ran.status, 0, `pixpage failed: ${ran.output}`);
  footersAround = [footerBefore, plainFooter(new Date())];
  pageBytes = readFileSync(join(dir, 'mygifs.htm'));

  const url = pathToFileURL(join(dir, 'mygifs.htm')).href;
  for (const browser of browsers.filter((b) => !b.missing)) {
    seen[browser.name] = await seePage(browser, url, screenshotPath);
  }
});

after(() => {
  if (dir) rmSync(dir, { recursive: true, force: true });
});

for (const browser of browsers) {
  const check = (what, body) =>
    test(`${browser.name}: ${what}`, { skip: browser.missing ?? false }, () =>
      body(seen[browser.name]),
    );

  check('the page shows one image and one link per name, then the footer link', (page) => {
    assert.equal(page.images.length, names.length);
    assert.equal(page.links.length, names.length + 1);
  });

  // WebKitGTK loads no image whose file name is not UTF-8, though its URL holds the name's
  // bytes and the link reaches the file: there the page can do no better.
  const loads = (name) => browser.name !== 'WebKitGTK' || isUtf8(name);
  check('every image has loaded, each from its own file', (page) => {
    const loaded = page.images.map((img, i) => ({
      name: show(names[i]?.name ?? []),
      size: img.complete && img.width > 0 ? `${img.width}x${img.height}` : 'not loaded',
    }));
    assert.deepEqual(
      loaded,
      names.map(({ name, width, height }) => ({
        name: show(name),
        size: loads(name) ? `${width}x${height}` : 'not loaded',
      })),
    );
  });

  check('every link and its SRC reach the file of their name on this host', (page) => {
    const reached = (url) => {
      if (url === null || !url.startsWith('file:')) return `not a file: ${url}`;
      if (new URL(url).host !== '') return `on another host: ${url}`;
      const path = pathBytes(url);
      if (!existsSync(path)) return `missing: ${show(path)}`;
      return show(singleSlashes(path).subarray(dir.length + 1));
    };
    const links = page.links
      .slice(0, names.length)
      .map((link) => ({ href: reached(link.href), src: reached(link.src) }));
    const inDir = (name) => show(singleSlashes(fileOf(name)).subarray(dir.length + 1));
    assert.deepEqual(
      links,
      names.map(({ name }) => ({ href: inDir(name), src: inDir(name) })),
    );
  });

  // The attribute values are URLs, all ASCII; a byte of a name that is no part of a UTF-8
  // character stands in its link text as the list holds it.
  check('the link texts read as the names, in the character set the browser takes', (page) => {
    const attributes = [...pageBytes.toString('latin1').matchAll(/(?:SRC|HREF|SIZE)="([^"]*)"/g)]
      .map((m) => m[1])
      .join('');
    const other = [...Buffer.from(attributes, 'latin1')].findIndex((byte) => byte >= 0x80);
    assert.equal(other, -1, `byte 0x${attributes.charCodeAt(other).toString(16)} in a value`);
    assert.deepEqual(
      page.links.slice(0, names.length).map((link) => link.text),
      names.map(({ name }) => asShown(name, page.characterSet)),
    );
  });

  check("the footer shows today's date and links to the home page", (page) => {
    const footerLink = page.links.at(-1);
    const date = page.footer?.slice(0, 10);
    const footer = footersAround.find((f) => f.dateStamp === date);
    assert.ok(footer, `footer date ${date}, today is ${footersAround[1].dateStamp}`);
    assert.equal(footerLink.hrefAttribute, footer.homePage);
    assert.equal(footerLink.text, footer.linkText);
    assert.equal(page.footer, `${footer.dateStamp}${footer.linkText}`);
  });
}
