// tests/web/page_pictures.js: the README's screenshots of the page, made or checked.
//
// node page_pictures.js make DOCS   writes DOCS/page_wide.png, DOCS/page_narrow.png
//                                   and DOCS/page_pictures.txt
// node page_pictures.js check DOCS  exit status 1 while they are stale
//
// Each screenshot is the built page (BJT_PAGE_DIR) in headless Chromium
// (BJT_CHROMIUM, default /usr/bin/chromium) at one screen size, with the
// default parameters and the load line of 12 V through 1 kOhm. A picture is
// stale when what the page shows has changed: page_pictures.txt keeps, for
// each, a digest of the page's style and of everything the page holds once
// drawn (the programs' words, the plotter's picture, the form), which the
// check makes again. Pixels are not compared: the same page is drawn with
// other pixels by another Chromium or other fonts. Exit status 77: no
// Chromium to run, or no puppeteer-core to drive it.
'use strict';
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');

const SCREENS = [
  { name: 'page_wide.png', width: 1280, height: 900 },
  { name: 'page_narrow.png', width: 390, height: 844 },
];
const STAMPS = 'page_pictures.txt';

async function drawn(browser, page, screen) {
  const tab = await browser.newPage();
  await tab.setViewport({ width: screen.width, height: screen.height, deviceScaleFactor: 1 });
  await tab.goto('file://' + path.join(page, 'index.html'));
  await tab.evaluate(() => window.bjt.idle());
  for (const [selector, value] of [['#vcc', '12'], ['#rc', '1000']]) {
    await tab.type(selector, value);
    await tab.evaluate(() => window.bjt.idle());
  }
  // No caret or focus ring in the picture. Download links are blob: URLs,
  // new at every load.
  const shown = await tab.evaluate(() => {
    document.activeElement.blur();
    window.scrollTo(0, 0);
    return document.documentElement.outerHTML.replace(/blob:[^"]*/g, 'blob:');
  });
  const style = fs.readFileSync(path.join(page, 'page.css'));
  const digest = crypto.createHash('sha256').update(`${screen.width}x${screen.height}\n`).update(style)
    .update(shown).digest('hex');
  return { tab, digest };
}

async function main() {
  const [mode, docs] = process.argv.slice(2);
  const page = process.env.BJT_PAGE_DIR;
  const chromium = process.env.BJT_CHROMIUM || '/usr/bin/chromium';
  if (!['make', 'check'].includes(mode) || !docs || !page) {
    process.stderr.write('usage: BJT_PAGE_DIR=PAGE node page_pictures.js make|check DOCS\n');
    return 2;
  }
  if (!fs.existsSync(chromium)) {
    process.stdout.write(`no Chromium at ${chromium}: the pictures are not made or checked\n`);
    return 77;
  }
  let puppeteer;
  try {
    puppeteer = require('puppeteer-core');
  } catch {
    process.stdout.write('no puppeteer-core (npm installs it at the build): the pictures are not made or checked\n');
    return 77;
  }
  const args = ['--disable-gpu', '--hide-scrollbars', '--font-render-hinting=none'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args });
  try {
    const stamps = [];
    for (const screen of SCREENS) {
      const { tab, digest } = await drawn(browser, page, screen);
      if (mode === 'make') await tab.screenshot({ path: path.join(docs, screen.name) });
      stamps.push(`${screen.name} ${digest}`);
      await tab.close();
    }
    const text = stamps.join('\n') + '\n';
    if (mode === 'make') {
      fs.writeFileSync(path.join(docs, STAMPS), text);
      process.stdout.write(`remade: ${SCREENS.map((screen) => screen.name).join(' ')}\n`);
      return 0;
    }
    const kept = fs.existsSync(path.join(docs, STAMPS)) ? fs.readFileSync(path.join(docs, STAMPS), 'utf8') : '';
    if (kept === text) return 0;
    process.stdout.write('the page no longer looks as docs/page_*.png show it: remake them with ' +
                         'web/make_screenshots.sh, as the README says\n');
    return 1;
  } finally {
    await browser.close();
  }
}

main().then((status) => {
  process.exitCode = status;
}, (error) => {
  process.stderr.write(String(error && error.stack ? error.stack : error) + '\n');
  process.exitCode = 1;
});
