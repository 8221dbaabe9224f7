// Takes a picture of a page as headless Chromium shows it.
//   node screenshot.js PAGE.htm OUT.png
import { resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchChromium } from './chromium.js';

const [pagePath, outPath] = process.argv.slice(2);
if (!pagePath || !outPath) {
  console.error('usage: node screenshot.js PAGE.htm OUT.png');
  process.exit(2);
}

const browser = await launchChromium();
try {
  // Narrow and at twice the pixel density: the gallery's images are small, the page short.
  const page = await browser.newPage({
    viewport: { width: 360, height: 240 },
    deviceScaleFactor: 2,
  });
  await page.goto(pathToFileURL(resolve(pagePath)).href, { waitUntil: 'load' });
  const broken = await page.evaluate(
    () => [...document.images].filter((img) => !img.complete || img.naturalWidth === 0).length,
  );
  if (broken > 0) throw new Error(`${broken} image(s) of ${pagePath} did not load`);
  await page.screenshot({ path: outPath, fullPage: true });
} finally {
  await browser.close();
}
