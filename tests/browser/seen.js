// What a user sees of a page: its images as loaded, its links as the browser resolves them,
// the footer's text, and the character set the browser reads the page in. Shared by the page
// test and the lists tests.
const script = `
  return {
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
  };`;

export function seePage(browser, url, screenshot) {
  return browser.see(url, script, screenshot);
}
