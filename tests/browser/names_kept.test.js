// Lists whose names the page keeps as they stand, opened in every installed browser: a list of
// Cyrillic names in windows-1251, whose bytes the link texts hold for the browser to read in
// the character set it takes for the page, and a list of URLs of pictures elsewhere (on a
// server of this test and in another folder), each of which the page links as the URL it is,
// beside names that only look like URLs and stay names of files in the page's folder.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import {
  existsSync,
  mkdtempSync,
  readFileSync,
  realpathSync,
  renameSync,
  rmSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { browsers } from './browsers.js';
import { gifgen, makeGif, pixpage, run } from './programs.js';
import { seePage } from './seen.js';

// Привет.gif, Дом.gif and Москва зимой.gif in windows-1251.
const cyrillic = [
  { text: 'Привет.gif', bytes: [0xcf, 0xf0, 0xe8, 0xe2, 0xe5, 0xf2] },
  { text: 'Дом.gif', bytes: [0xc4, 0xee, 0xec] },
  {
    text: 'Москва зимой.gif',
    bytes: [0xcc, 0xee, 0xf1, 0xea, 0xe2, 0xe0, 0x20, 0xe7, 0xe8, 0xec, 0xee, 0xe9],
  },
].map(({ text, bytes }, i) => ({
  text,
  name: Buffer.concat([Buffer.from(bytes), Buffer.from('.gif')]),
  width: 11 + i,
  height: 7 + i,
}));

let dir;
let server;
let base; // the server's address
const seen = new Map(); // `${list} ${browser}` to what the browser showed

// Runs the tool on `list` in `folder` and opens its page in every installed browser.
async function pageOf(label, folder, list) {
  writeFileSync(join(folder, 'giffar.txt'), list);
  const ran = run([pixpage], { cwd: folder });
  assert.equal(ran.status, 0, `${label}: ${ran.output}`);
  for (const browser of browsers.filter((b) => !b.missing)) {
    seen.set(
      `${label} ${browser.name}`,
      await seePage(browser, pathToFileURL(join(folder, 'mygifs.htm')).href),
    );
  }
}

before(async () => {
  assert.ok(existsSync(pixpage) && existsSync(gifgen), 'build pixpage and gifgen first');
  dir = realpathSync(mkdtempSync(join(tmpdir(), 'pixpage-kept-')));

  // The generator takes a name as a string, which cannot carry these bytes: each image is made
  // under a plain name and renamed.
  const cyrillicFolder = join(dir, 'cyrillic');
  for (const { name, width, height } of cyrillic) {
    makeGif(join(cyrillicFolder, 'scratch.gif'), width, height);
    renameSync(
      join(cyrillicFolder, 'scratch.gif'),
      Buffer.concat([Buffer.from(cyrillicFolder + '/'), name]),
    );
  }
  await pageOf(
    'cyrillic',
    cyrillicFolder,
    Buffer.concat(cyrillic.flatMap(({ name }) => [name, Buffer.from('\r\n')])),
  );

  // The pictures elsewhere: two on the server, one in a folder beside the page's.
  const served = join(dir, 'served');
  makeGif(join(served, 'pics/a.gif'), 13, 9);
  makeGif(join(served, 'pics/b c.gif'), 15, 10);
  makeGif(join(dir, 'elsewhere/c.gif'), 17, 11);
  server = createServer((request, response) => {
    const file = join(served, decodeURIComponent(new URL(request.url, 'http://x').pathname));
    if (!file.startsWith(served + '/') || !existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': 'image/gif' }).end(readFileSync(file));
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  base = `http://127.0.0.1:${server.address().port}`;
  // Files of the page's folder that names which only look like URLs name.
  const urlFolder = join(dir, 'urls');
  makeGif(join(urlFolder, 'http:/one-slash.gif'), 19, 12);
  makeGif(join(urlFolder, 'javascript://%0Aalert(1)'), 21, 13);
  const list = [
    `${base}/pics/a.gif`,
    `HTTP://127.0.0.1:${server.address().port}/pics/b c.gif`,
    `file://${join(dir, 'elsewhere/c.gif')}`,
    'http:/one-slash.gif',
    'javascript://%0Aalert(1)',
  ];
  await pageOf('urls', urlFolder, list.map((line) => line + '\r\n').join(''));
});

after(() => {
  server?.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

// An image's size, or that it did not load.
const sizeOf = (img) =>
  img.complete && img.width > 0 ? `${img.width}x${img.height}` : 'not loaded';

for (const browser of browsers) {
  const skip = browser.missing ?? false;
  test(
    `linux, windows-1251, ${browser.name}: the link texts are the list's bytes in the page's character set`,
    { skip },
    (t) => {
      const page = seen.get(`cyrillic ${browser.name}`);
      // The page holds them as the list does, not as the characters of some code page.
      const pageBytes = readFileSync(join(dir, 'cyrillic/mygifs.htm'));
      for (const { name } of cyrillic) {
        assert.ok(
          pageBytes.includes(Buffer.concat([Buffer.from('">'), name, Buffer.from('</A>')])),
          name.toString('latin1'),
        );
      }
      const decoder = new TextDecoder(page.characterSet);
      assert.deepEqual(
        page.links.slice(0, cyrillic.length).map((link) => link.text),
        cyrillic.map(({ name }) => decoder.decode(name)),
      );
      // WebKitGTK loads no image whose file name is not UTF-8; the others do.
      assert.deepEqual(
        page.images.map(sizeOf),
        cyrillic.map(({ width, height }) =>
          browser.name === 'WebKitGTK' ? 'not loaded' : `${width}x${height}`,
        ),
      );
      t.diagnostic(`${browser.name} reads the page in ${page.characterSet}: ${page.links[0].text}`);
    },
  );

  test(
    `linux, a list of URLs, ${browser.name}: each URL its picture, each name that looks like one a file here`,
    { skip },
    () => {
      const page = seen.get(`urls ${browser.name}`);
      const port = new URL(base).port;
      const here = pathToFileURL(join(dir, 'urls')).href;
      assert.deepEqual(
        page.links.slice(0, 5).map((link) => link.href),
        [
          `${base}/pics/a.gif`,
          `http://127.0.0.1:${port}/pics/b%20c.gif`,
          pathToFileURL(join(dir, 'elsewhere/c.gif')).href,
          `${here}/http%3A/one-slash.gif`,
          `${here}/javascript%3A//%250Aalert(1)`,
        ],
      );
      assert.deepEqual(page.images.map(sizeOf), ['13x9', '15x10', '17x11', '19x12', '21x13']);
    },
  );
}
