// What a user sees of a page: its images as loaded, its links as the browser resolves them,
// and the footer's text. Shared by the page test and the lists test.
const script = `
  return {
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
