// tests/web/page_test.js: the page in a real browser, held to the native programs' bytes.
//
// The built page is opened from file:// in headless Chromium. On a table of
// parameter files, window.bjt.run must give the native bjt_vi's exit status,
// console bytes and files; the form, typed into, must give the parameter
// file the program writes and the downloads the native programs make of it;
// typing redraws the picture, a refused set shows its refusal word for
// word, and an opened or dropped file is read as bjt_vi reads it, with the
// marks of bjt_vi --check beside its fields. Screenshots of the page, wide
// and narrow, go to BJT_SCREENSHOTS; the time from typing to a redrawn
// picture is measured and printed, never asserted.
//
// Environment: BJT_PAGE_DIR (the built page), BJT_NATIVE_VI and
// BJT_NATIVE_PLOT (the native programs), BJT_SCREENSHOTS (a folder),
// BJT_CHROMIUM (default /usr/bin/chromium); NODE_PATH finds puppeteer-core.
// Exit status 77: no Chromium to run, or no puppeteer-core to drive it.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const PAGE = process.env.BJT_PAGE_DIR;
const NATIVE_VI = process.env.BJT_NATIVE_VI;
const NATIVE_PLOT = process.env.BJT_NATIVE_PLOT;
const SCREENSHOTS = process.env.BJT_SCREENSHOTS || os.tmpdir();
const CHROMIUM = process.env.BJT_CHROMIUM || '/usr/bin/chromium';
if (!fs.existsSync(CHROMIUM)) {
  process.stdout.write(`no Chromium at ${CHROMIUM}: the page is not tried\n`);
  process.exit(77);
}
let puppeteer;
try {
  puppeteer = require('puppeteer-core');
} catch {
  process.stdout.write('no puppeteer-core (npm installs it at the build): the page is not tried\n');
  process.exit(77);
}

const PARAMETER_FILE = 'BJT_input_data.txt';
const TABLE = 'BJT_Transistor_vi.csv';
const NOTES = 'ReadMe2Use.txt';
const PICTURE = 'BJT_Transistor_vi.svg';
const FIELDS = ['beta', 'Saturation_Resistance', 'Early_Voltage', 'IC0', 'IBDelta', 'NIBase', 'V_CEDelta', 'V_CEMax'];

// --- The native programs ---

// A native program in a fresh directory holding `files`: as run() in the page answers.
function native(program, args, files) {
  const directory = fs.mkdtempSync(path.join(os.tmpdir(), 'bjt_page_'));
  try {
    for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(directory, name), bytes);
    const done = spawnSync(program, args, { cwd: directory, env: {}, stdio: ['ignore', 'pipe', 'pipe'] });
    const left = {};
    for (const name of fs.readdirSync(directory)) left[name] = fs.readFileSync(path.join(directory, name));
    return { status: done.status, stdout: done.stdout.toString('latin1'), stderr: done.stderr.toString('latin1'), files: left };
  } finally {
    fs.rmSync(directory, { recursive: true, force: true });
  }
}

const nativeRun = (parameterFile) => native(NATIVE_VI, [], parameterFile ? { [PARAMETER_FILE]: parameterFile } : {});

// Files by name as their sizes and digests: what two runs are compared by.
function digests(files) {
  const all = {};
  for (const [name, bytes] of Object.entries(files)) {
    all[name] = bytes.length + ' ' + crypto.createHash('sha256').update(bytes).digest('hex');
  }
  return all;
}

const firstRun = () => nativeRun(null);

// The default parameter file with columns 1-25 of some lines replaced.
function withFields(changes) {
  const lines = firstRun().files[PARAMETER_FILE].toString('latin1').split('\r\n');
  for (const [name, text] of Object.entries(changes)) {
    const line = 1 + FIELDS.indexOf(name);
    lines[line] = text.padStart(25).slice(0, 25) + lines[line].slice(25);
  }
  return Buffer.from(lines.join('\r\n'), 'latin1');
}

// --- The page ---

let browser;
let page;

async function openPage(width, height) {
  const opened = await browser.newPage();
  const problems = [];
  opened.on('pageerror', (error) => problems.push(error.message));
  opened.on('requestfailed', (request) => problems.push('request failed: ' + request.url()));
  // Opened from the disk, the page asks for its own files and nothing else.
  opened.on('request', (request) => {
    const url = request.url();
    if (!url.startsWith('file://' + PAGE + '/') && !/^(blob|data):/.test(url)) problems.push('asked for ' + url);
  });
  opened.problems = problems;
  await opened.setViewport({ width, height, deviceScaleFactor: 1 });
  await opened.goto('file://' + path.join(PAGE, 'index.html'));
  await opened.evaluate(() => window.bjt.idle());
  return opened;
}

// window.bjt.run in the page, its files given back as digests.
async function pageRun(parameterFile) {
  return page.evaluate(async (base64) => {
    const bytes = base64 === null ? null : Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const result = await window.bjt.run(bytes);
    const files = {};
    for (const [name, data] of Object.entries(result.files)) {
      const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', data));
      files[name] = data.length + ' ' + Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
    }
    return { status: result.status, stdout: result.stdout, stderr: result.stderr, files };
  }, parameterFile === null ? null : Buffer.from(parameterFile).toString('base64'));
}

// The bytes behind a download link as their size and digest, or null when
// it offers none.
async function download(id, tab = page) {
  return tab.evaluate(async (linkId) => {
    const link = document.getElementById(linkId);
    if (!link.href) return null;
    const bytes = await (await fetch(link.href)).arrayBuffer();
    const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
    return bytes.byteLength + ' ' + Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
  }, id);
}

const digest = (bytes) => (bytes ? digests({ bytes }).bytes : null);

// The parameter file the page offers, itself.
async function downloadedParameterFile() {
  const base64 = await page.evaluate(async () => {
    const bytes = new Uint8Array(await (await fetch(document.getElementById('download-parameters').href)).arrayBuffer());
    return btoa(String.fromCharCode(...bytes));
  });
  return Buffer.from(base64, 'base64');
}

async function type(selector, text) {
  await page.click(selector, { clickCount: 3 });
  await page.keyboard.press('Backspace');
  await page.type(selector, text);
  await page.evaluate(() => window.bjt.idle());
}

async function fillForm(values) {
  for (const [name, text] of Object.entries(values)) await type('#' + name, text);
}

const text = (selector) => page.$eval(selector, (element) => element.textContent);
const pictureSvg = () => page.$eval('#picture', (element) => (element.querySelector('svg') ? element.innerHTML : ''));

before(async () => {
  const args = ['--disable-gpu', '--hide-scrollbars'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({ executablePath: CHROMIUM, headless: true, args });
  page = await openPage(1280, 900);
});

after(async () => {
  if (page) assert.deepEqual(page.problems, [], 'the page met errors');
  if (browser) await browser.close();
});

// --- window.bjt.run against the native bjt_vi ---

test('window.bjt.run, and the page on the file opened, give the native programs\' bytes', async () => {
  const defaults = firstRun().files[PARAMETER_FILE];
  const records = defaults.toString('latin1').split('\r\n');
  const cases = {
    'a first run': null,
    'the defaults read back': defaults,
    'the README example, points added': withFields({ beta: '100.', NIBase: '11', V_CEDelta: '0.05', V_CEMax: '30.' }),
    'no decimal points: a table of zeros': withFields({ beta: '100', V_CEMax: '30' }),
    '40 curves': withFields({ NIBase: '39' }),
    'a knee above V_CEMax': withFields({ V_CEMax: '0.5' }),
    'infinite knees': withFields({ beta: '1.e400' }),
    'asterisks': withFields({ beta: '1.e9' }),
    'no curves': withFields({ NIBase: '-1' }),
    'a subnormal step, refused': withFields({ V_CEDelta: '1.e-320' }),
    'a step of zero, refused': withFields({ V_CEDelta: '0.' }),
    'more curves than a row holds, refused': withFields({ NIBase: '32767' }),
    'letters O for zeros: the READ fails': withFields({ beta: '2OO.' }),
    'the tenth line trimmed: end of file': Buffer.from(records.slice(0, 9).join('\r\n') + '\r\n', 'latin1'),
    'lines ended by LF alone': Buffer.from(records.join('\n'), 'latin1'),
    'a tab in a field': withFields({ beta: '\t350.' }),
    'a 1.9-million-row table (71.5 MB)': withFields({ V_CEDelta: '1.e-5' }),
  };
  for (const [name, parameterFile] of Object.entries(cases)) {
    const expected = nativeRun(parameterFile);
    const got = await pageRun(parameterFile);
    assert.equal(got.status, expected.status, name);
    assert.equal(got.stdout, expected.stdout, name);
    assert.equal(got.stderr, expected.stderr, name);
    assert.deepEqual(got.files, digests(expected.files), name);
    if (parameterFile !== null) await assertOpenedAsNative(name, parameterFile, expected);
  }
  await page.click('#defaults');
  await page.evaluate(() => window.bjt.idle());
});

// The file opened in the page: what it shows and offers is what the native
// programs make of it.
async function assertOpenedAsNative(name, parameterFile, expected) {
  const file = path.join(os.tmpdir(), 'bjt_page_case.txt');
  fs.writeFileSync(file, parameterFile);
  await (await page.$('#open-file')).uploadFile(file);
  await page.evaluate(() => window.bjt.idle());
  fs.rmSync(file);
  assert.equal(await text('#stdout'), expected.stdout, name);
  assert.equal(await text('#report'), expected.stderr, name);
  assert.equal(await download('download-parameters'), digest(parameterFile), name);
  const table = expected.status === 0 ? expected.files[TABLE] : undefined;
  assert.equal(await download('download-table'), digest(table), name);
  if (!table) {
    assert.equal(await download('download-picture'), null, name);
    return;
  }
  const drawn = native(NATIVE_PLOT, [TABLE, PICTURE], { [TABLE]: table, [PARAMETER_FILE]: parameterFile });
  assert.equal(await download('download-picture'), digest(drawn.files[PICTURE]), name);
  assert.equal(await text('#plot-message'), drawn.stderr.trim(), name);
}

// --- The form and the downloads ---

test('the defaults typed give the first run\'s parameter file, and the downloads are the native files', async () => {
  const first = firstRun();
  await fillForm({ beta: '350', Saturation_Resistance: '45', Early_Voltage: '100', IC0: '200', IBDelta: '10',
                   NIBase: '6', V_CEDelta: '1', V_CEMax: '20' });
  assert.match(await text('#source'), /As typed/);
  assert.deepEqual(await downloadedParameterFile(), first.files[PARAMETER_FILE]);
  assert.equal(await download('download-table'), digest(first.files[TABLE]));
  assert.equal(await download('download-notes'), digest(first.files[NOTES]));
  assert.equal(await text('#stdout'), first.stdout);
  const drawn = native(NATIVE_PLOT, [TABLE, PICTURE], { [TABLE]: first.files[TABLE], [PARAMETER_FILE]: first.files[PARAMETER_FILE] });
  assert.equal(drawn.status, 0, drawn.stderr);
  assert.equal(await download('download-picture'), digest(drawn.files[PICTURE]));
});

test('values typed without a point are read as typed, in the program\'s own layout', async () => {
  await fillForm({ beta: '100', NIBase: '11', V_CEDelta: '0.05', V_CEMax: '30' });
  const parameterFile = await downloadedParameterFile();
  const checked = native(NATIVE_VI, ['--check'], { [PARAMETER_FILE]: parameterFile });
  assert.equal(checked.status, 0, checked.stdout);
  assert.match(checked.stdout, /line 2, beta: "     100\.000000000000    "\n    reads 100\.000000000000\n/);
  assert.match(checked.stdout, /line 9, V_CEMax: "     30\.0000000000000    "\n/);
  const expected = nativeRun(parameterFile);
  assert.equal(await download('download-table'), digest(expected.files[TABLE]));
  assert.equal(await text('#stdout'), expected.stdout);
  assert.equal(await page.$eval('#marks-beta', (box) => box.textContent.includes('the top curve (110 uA) carries 11.0002 mA')), true);
});

test('the views and the load line are the plotter\'s, with the Q-points it prints', async () => {
  await fillForm({ beta: '350', NIBase: '6', V_CEDelta: '1', V_CEMax: '20' });
  await type('#vcc', '12');
  await type('#rc', '1000');
  await page.click('#knee');
  await page.evaluate(() => window.bjt.idle());
  const parameterFile = await downloadedParameterFile();
  const table = nativeRun(parameterFile).files[TABLE];
  const drawn = native(NATIVE_PLOT, ['--knee', '--load-line', '12,1000', TABLE, PICTURE],
                       { [TABLE]: table, [PARAMETER_FILE]: parameterFile });
  assert.equal(drawn.status, 0, drawn.stderr);
  assert.equal(await download('download-picture'), digest(drawn.files[PICTURE]));
  const rows = await page.$$eval('#q-points tr', (trs) => trs.map((tr) => Array.from(tr.cells, (c) => c.textContent).join(',')));
  assert.deepEqual(rows, drawn.stdout.trim().split(/\r?\n/));

  // A load line the plotter refuses: its own words, no picture.
  await type('#rc', '0');
  const refused = native(NATIVE_PLOT, ['--knee', '--load-line', '12,0', TABLE, PICTURE], { [TABLE]: table });
  assert.equal(refused.status, 2);
  assert.equal(await text('#plot-message'), refused.stderr.trim());
  assert.equal(await download('download-picture'), null);

  await type('#vcc', '');
  await type('#rc', '');
  await page.click('#knee');
  await page.evaluate(() => window.bjt.idle());
});

// On a narrow screen (the page's own breakpoint) the picture shown is the
// plotter's narrow layout, as wide as the screen; the download, the Q-points
// and the full size stay the default picture's.
test('a phone is shown the narrow picture, and downloads the default one; a wide screen the wide one', async () => {
  const phone = await openPage(390, 844);
  try {
    await onThePhone(phone);
  } finally {
    await phone.close();
    // The tab the other tests drive, in front again: a tab behind keeps its timers slow.
    await page.bringToFront();
  }
});

async function onThePhone(phone) {
  for (const [selector, value] of [['#vcc', '12'], ['#rc', '1000']]) {
    await phone.type(selector, value);
    await phone.evaluate(() => window.bjt.idle());
  }
  const parameterFile = firstRun().files[PARAMETER_FILE];
  const table = nativeRun(parameterFile).files[TABLE];
  const files = { [TABLE]: table, [PARAMETER_FILE]: parameterFile };
  const wide = native(NATIVE_PLOT, ['--load-line', '12,1000', TABLE, PICTURE], files);
  const narrow = native(NATIVE_PLOT, ['--narrow', '--load-line', '12,1000', TABLE, PICTURE], files);
  assert.equal(narrow.status, 0, narrow.stderr);
  // The picture shown, against the plotter's bytes parsed as the page parses them.
  const shows = (svg) => phone.evaluate((text) => {
    const parsed = document.createElement('div');
    parsed.innerHTML = text;
    return parsed.innerHTML === document.getElementById('picture').innerHTML;
  }, svg.toString('utf8'));
  const shownWidth = () => phone.$eval('#picture svg', (svg) => svg.getBoundingClientRect().width);
  assert.ok(await shows(narrow.files[PICTURE]), 'the narrow picture is shown');
  // Its 12-unit text about 11 px high on the screen.
  assert.ok((await shownWidth()) >= 360, `shown ${await shownWidth()} px wide`);
  assert.equal(await download('download-picture', phone), digest(wide.files[PICTURE]));
  const rows = await phone.$$eval('#q-points tr', (trs) => trs.map((tr) => Array.from(tr.cells, (c) => c.textContent).join(',')));
  assert.deepEqual(rows, wide.stdout.trim().split(/\r?\n/));

  await phone.click('#full-size');
  assert.ok(await shows(wide.files[PICTURE]), 'full size shows the default picture');
  await phone.click('#full-size');
  assert.ok(await shows(narrow.files[PICTURE]), 'fitted again, the narrow one');

  // A field focused (tapped, or reached with the keyboard's next key) comes
  // to rest below the picture standing over the page, not under it.
  for (const id of ['V_CEMax', 'rc', 'beta']) {
    const [top, panelBottom] = await phone.$eval('#' + id, (input) => {
      input.focus();
      return [input.getBoundingClientRect().top, document.querySelector('.picture-panel').getBoundingClientRect().bottom];
    });
    assert.ok(top >= panelBottom, `${id} at ${top} px, under the picture down to ${panelBottom} px`);
  }

  // Typed into, it redraws the narrow picture; the time to it is printed.
  const times = [];
  for (const beta of ['300', '250', '200', '150', '350']) {
    // Focused, not clicked: the picture standing over the page may cover the field's middle.
    await phone.$eval('#beta', (input) => input.select());
    await phone.keyboard.press('Backspace');
    await phone.type('#beta', beta);
    await phone.evaluate(() => window.bjt.idle());
    assert.equal(await phone.$eval('#picture svg', (svg) => svg.getAttribute('width')), '400', 'beta ' + beta);
    times.push(await phone.evaluate(() => window.bjt.timing.milliseconds));
  }
  times.sort((a, b) => a - b);
  process.stdout.write(`# typing to a redrawn narrow picture (default table, ms): median ${times[2].toFixed(1)}, ` +
                       `all ${times.map((t) => t.toFixed(1)).join(' ')}\n`);
  assert.ok(await shows(narrow.files[PICTURE]), 'beta 350 again');

  // Past the breakpoint either way, the picture is drawn again for the width.
  const showsWidth = async (width) => {
    await phone.waitForFunction((w) => document.querySelector('#picture svg')?.getAttribute('width') === w, {}, width);
    await phone.evaluate(() => window.bjt.idle());
  };
  await phone.setViewport({ width: 1280, height: 900, deviceScaleFactor: 1 });
  await showsWidth('960');
  assert.ok(await shows(wide.files[PICTURE]), 'a wide screen shows the default picture');
  assert.equal(await download('download-picture', phone), digest(wide.files[PICTURE]));
  await phone.setViewport({ width: 390, height: 844, deviceScaleFactor: 1 });
  await showsWidth('400');
  assert.ok(await shows(narrow.files[PICTURE]), 'narrow again');
  assert.deepEqual(phone.problems, []);
}

// --- Typing, refusals, opened files ---

test('typing redraws the picture; the time from typing to the new picture is printed', async () => {
  await fillForm({ beta: '350' });
  const times = [];
  let before = await pictureSvg();
  for (const beta of ['300', '250', '200', '150', '350']) {
    await type('#beta', beta);
    const after = await pictureSvg();
    assert.notEqual(after, before, 'beta ' + beta + ' drew nothing new');
    before = after;
    times.push(await page.evaluate(() => window.bjt.timing.milliseconds));
  }
  times.sort((a, b) => a - b);
  process.stdout.write(`# typing to a redrawn picture (default table, ms): median ${times[2].toFixed(1)}, ` +
                       `all ${times.map((t) => t.toFixed(1)).join(' ')}\n`);
});

test('a refused set shows the refusal word for word, and no table or picture', async () => {
  await type('#V_CEDelta', '0');
  const parameterFile = await downloadedParameterFile();
  const expected = nativeRun(parameterFile);
  assert.equal(expected.status, 255);
  assert.match(expected.stderr, /^\? Parameter refused:\r\n/);
  assert.equal(await text('#report'), expected.stderr);
  assert.equal(await download('download-table'), null);
  assert.equal(await download('download-picture'), null);
  assert.match(await text('#picture'), /No picture/);
  await page.screenshot({ path: path.join(SCREENSHOTS, 'page-refused.png'), fullPage: true });

  // A field that is no number is said so, and nothing runs on it.
  await type('#V_CEDelta', '1x');
  assert.equal(await page.$eval('#V_CEDelta', (input) => input.getAttribute('aria-invalid')), 'true');
  assert.match(await text('#marks-V_CEDelta'), /Not used: a number/);
  await type('#V_CEDelta', '1');
  assert.equal(await text('#report'), '');
});

test('an opened or dropped file is read as bjt_vi reads it, with the check\'s marks beside each field', async () => {
  const edited = withFields({ beta: '100', IC0: '2OO.' });
  const expected = nativeRun(edited);
  const checked = native(NATIVE_VI, ['--check'], { [PARAMETER_FILE]: edited });
  const file = path.join(os.tmpdir(), 'bjt_page_opened.txt');
  fs.writeFileSync(file, edited);
  const picker = await page.$('#open-file');
  await picker.uploadFile(file);
  await page.evaluate(() => window.bjt.idle());
  assert.equal(await text('#report'), expected.stderr);
  assert.equal(await text('#check-text'), checked.stdout + checked.stderr);
  assert.match(await text('#marks-beta'), /! no decimal point: 15 decimals are implied, so "100" reads as 1\.000000000000000E-013/);
  assert.match(await text('#marks-IC0'), /! the READ fails here: "Illegal character in numeric input" at column 23 \("O"\)/);
  assert.equal(await page.$eval('#beta', (input) => input.value), '1e-13');
  assert.deepEqual(await downloadedParameterFile(), edited);

  // The same file dropped on the page.
  await fillForm({ beta: '350', IC0: '200' });
  assert.equal(await text('#report'), '');
  // idle() waits for the file to be read as well: the report is there once it resolves.
  const reportedAtOnce = await page.evaluate(async (base64) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const transfer = new DataTransfer();
    transfer.items.add(new File([bytes], 'BJT_input_data.txt', { type: 'text/plain' }));
    for (const kind of ['dragenter', 'dragover', 'drop']) {
      document.body.dispatchEvent(new DragEvent(kind, { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }
    await window.bjt.idle();
    return document.getElementById('report').textContent;
  }, edited.toString('base64'));
  assert.equal(reportedAtOnce, expected.stderr);
  await page.evaluate(() => window.bjt.idle());
  assert.equal(await text('#report'), expected.stderr);
  assert.deepEqual(await downloadedParameterFile(), edited);
  fs.rmSync(file);
});

// --- Where it works ---

test('the page works served by a static server too, and asks for nothing beyond its own files', async () => {
  const http = require('node:http');
  const server = http.createServer((request, response) => {
    const name = request.url === '/' ? 'index.html' : decodeURIComponent(request.url.slice(1));
    const file = path.join(PAGE, name);
    if (!file.startsWith(PAGE + path.sep) || !fs.existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200).end(fs.readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}/`;
  const served = await browser.newPage();
  const asked = [];
  served.on('request', (request) => asked.push(request.url()));
  const problems = [];
  served.on('pageerror', (error) => problems.push(error.message));
  try {
    await served.goto(origin);
    await served.evaluate(() => window.bjt.idle());
    const status = await served.evaluate(async () => (await window.bjt.run(null)).status);
    assert.equal(status, 0);
    assert.equal(await served.$eval('#stdout', (element) => element.textContent), firstRun().stdout);
  } finally {
    await served.close();
    server.closeAllConnections();
    server.close();
  }
  assert.deepEqual(problems, []);
  const own = new Set(['', ...fs.readdirSync(PAGE)].map((name) => origin + name));
  assert.deepEqual(asked.filter((url) => !own.has(url) && !url.startsWith('blob:') && !url.startsWith('data:')), []);
});

// --- How it looks ---

test('screenshots, wide and narrow', async () => {
  for (const [width, height, name] of [[1280, 900, 'page-wide.png'], [390, 844, 'page-narrow.png']]) {
    const fresh = await openPage(width, height);
    await fresh.screenshot({ path: path.join(SCREENSHOTS, name), fullPage: true });
    // Nothing wider than the screen: the page scrolls only down.
    const overflow = await fresh.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
    assert.ok(overflow <= 0, `${name}: ${overflow} px wider than the screen`);
    assert.deepEqual(fresh.problems, [], name);
    await fresh.close();
  }
});
