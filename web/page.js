// web/page.js: the page around the two programs: the form, the picture, the console, the downloads.
//
// Everything the page shows comes from the programs themselves, each run in
// an instance of its own (programs.js):
// - what is typed becomes a parameter file through the program's own WRITE
//   (bjtWriteParameterFile, page_entries.cpp), so a value is never misread
//   for want of a decimal point; an opened file is taken as it is;
// - bjt_vi runs on that file: its table, its console lines, its refusal or
//   report, word for word;
// - bjt_plot draws the table, with the parameter file beside it, as the
//   console plotter does in the program's folder (drawPicture); on a narrow
//   screen the picture shown is its narrow layout (--narrow), the one
//   offered for download and shown at full size its default one;
// - bjt_vi --check says what each field reads as, beside the field.
// A change while a round is under way is taken up when it ends: only the
// latest values are ever drawn.
(function () {
  'use strict';

  const PARAMETER_FILE = 'BJT_input_data.txt';
  const TABLE = 'BJT_Transistor_vi.csv';
  const NOTES = 'ReadMe2Use.txt';
  const PICTURE = 'BJT_Transistor_vi.svg';

  // The eight parameters in file order (lines 2 to 9): the field's name is
  // the parameter's, its value at first the default in the file's units.
  const PARAMETERS = [
    { name: 'beta', symbol: 'β', what: 'current gain', unit: '', value: '350' },
    { name: 'Saturation_Resistance', symbol: 'R<sub>sat</sub>', what: 'saturation resistance', unit: 'Ω', value: '45' },
    { name: 'Early_Voltage', symbol: 'V<sub>A</sub>', what: 'Early voltage', unit: 'V', value: '100' },
    { name: 'IC0', symbol: 'I<sub>C0</sub>', what: 'collector leakage current', unit: '× 10<sup>−9</sup> A',
      value: '200' },
    { name: 'IBDelta', symbol: 'ΔI<sub>B</sub>', what: 'step between base currents', unit: 'µA', value: '10' },
    { name: 'NIBase', symbol: 'N', what: 'curves i = 0 … N', unit: 'whole number', value: '6' },
    { name: 'V_CEDelta', symbol: 'ΔV<sub>CE</sub>', what: 'step of the voltage grid', unit: 'V', value: '1' },
    { name: 'V_CEMax', symbol: 'V<sub>CE</sub> max', what: 'end of the voltage grid', unit: 'V', value: '20' },
  ];
  const FIELDS = PARAMETERS.map((parameter) => parameter.name);
  const WHOLE = 'NIBase';

  const vi = new BjtPrograms.Program(createBjtVi, bjtWasm.bjt_vi);
  const plot = new BjtPrograms.Program(createBjtPlot, bjtWasm.bjt_plot);

  const byId = (id) => document.getElementById(id);

  // A label, the input with its unit, and the place for what the check says.
  function makeFields() {
    const form = byId('parameters');
    PARAMETERS.forEach((parameter, index) => {
      const field = document.createElement('div');
      field.className = 'field';
      field.innerHTML =
        `<label for="${parameter.name}"><span class="symbol">${parameter.symbol}</span> ${parameter.what}` +
        ` <span class="line">line ${index + 2}</span></label>` +
        // A phone's full keyboard: its number pads have no "e", and some no "-".
        `<div class="entry"><input id="${parameter.name}" name="${parameter.name}" spellcheck="false"` +
        ' autocapitalize="off" autocorrect="off">' +
        (parameter.unit ? `<span class="unit">${parameter.unit}</span>` : '') +
        (parameter.name === 'IC0' ? '<output id="IC0-si" class="si" for="IC0"></output>' : '') +
        `</div><div class="marks" id="marks-${parameter.name}"></div>`;
      field.querySelector('input').value = parameter.value;
      form.append(field);
    });
  }

  function bytesOf(data) {
    if (data instanceof Uint8Array) return data;
    if (data instanceof ArrayBuffer) return new Uint8Array(data);
    if (typeof data === 'string') return Uint8Array.from(data, (c) => c.charCodeAt(0) & 0xff);
    throw new TypeError('a parameter file is a Uint8Array, an ArrayBuffer or a string');
  }

  // --- The programs ---

  // bjt_vi in a fresh folder holding the parameter file, or nothing (a first run).
  const folderOf = (parameterFile) => (parameterFile == null ? {} : { [PARAMETER_FILE]: bytesOf(parameterFile) });
  const run = (parameterFile) => vi.run({ files: folderOf(parameterFile) });
  const check = (parameterFile) => vi.run({ args: ['--check'], files: folderOf(parameterFile) });

  // The values in the file's units, in file order: the parameter file as
  // the program writes it, or the program's report.
  function writeParameterFile(values) {
    const types = FIELDS.map(() => 'number');
    return vi.run({ call: (instance) => instance.ccall('bjtWriteParameterFile', null, types, values) });
  }

  // The picture of a table, as bjt_plot draws it in a folder that holds the
  // table and the parameter file beside it.
  function drawPicture(table, parameterFile, view, narrow = false) {
    const args = narrow ? ['--narrow'] : [];
    if (view.vceMax !== '') args.push('--vce-max', view.vceMax);
    if (view.icMax !== '') args.push('--ic-max', view.icMax);
    if (view.knee) args.push('--knee');
    if (view.vcc !== '' || view.rc !== '') args.push('--load-line', view.vcc + ',' + view.rc);
    args.push(TABLE, PICTURE);
    const files = { [TABLE]: table };
    if (parameterFile) files[PARAMETER_FILE] = parameterFile;
    return plot.run({ args, files });
  }

  // --- Reading the form ---

  const REAL = /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/;
  const SPECIAL = /^([+-]?)(inf|infinity|nan)$/i;
  const INT32_MIN = -2147483648;
  const INT32_MAX = 2147483647;

  // The number a field's text stands for, or a reason it stands for none.
  function valueOf(name, text) {
    const typed = text.trim();
    if (name === WHOLE) {
      if (!/^[+-]?\d+$/.test(typed)) return { problem: 'a whole number, such as 6' };
      const value = Number(typed);
      if (value < INT32_MIN || value > INT32_MAX) return { problem: 'a whole number from −2147483648 to 2147483647' };
      return { value };
    }
    if (REAL.test(typed)) return { value: Number(typed) };
    const special = SPECIAL.exec(typed);
    if (special) {
      const value = special[2].toLowerCase() === 'nan' ? NaN : Infinity;
      return { value: special[1] === '-' ? -value : value };
    }
    return { problem: typed === '' ? 'a number is needed here' : 'a number, such as 350 or 1.5e-3' };
  }

  function formValues() {
    const values = [];
    let complete = true;
    for (const name of FIELDS) {
      const input = byId(name);
      const read = valueOf(name, input.value);
      input.setAttribute('aria-invalid', read.problem ? 'true' : 'false');
      byId('marks-' + name).dataset.problem = read.problem || '';
      if (read.problem) complete = false;
      values.push(read.value);
    }
    showProblems();
    updateSiValue();
    return complete ? values : null;
  }

  function viewValues() {
    const text = (id) => byId(id).value.trim();
    return { vceMax: text('vce-max'), icMax: text('ic-max'), knee: byId('knee').checked, vcc: text('vcc'), rc: text('rc') };
  }

  // I_C0 in amperes beside its field, which holds units of 1e-9 A.
  function updateSiValue() {
    const read = valueOf('IC0', byId('IC0').value);
    byId('IC0-si').textContent = read.problem ? '' : '= ' + scientific(read.value * 1e-9) + ' A';
  }

  const SUPERSCRIPT = { '-': '⁻', '+': '', 0: '⁰', 1: '¹', 2: '²', 3: '³', 4: '⁴', 5: '⁵', 6: '⁶', 7: '⁷', 8: '⁸', 9: '⁹' };
  function scientific(value) {
    if (!Number.isFinite(value)) return String(value);
    if (value === 0) return '0';
    const [mantissa, exponent] = value.toExponential(5).split('e');
    const digits = mantissa.replace(/\.?0+$/, '');
    const power = Number(exponent);
    if (power === 0) return digits;
    return digits + ' × 10' + String(power).replace(/./g, (c) => SUPERSCRIPT[c]);
  }

  // --- What bjt_vi --check says, field by field ---

  // The check's lines in blocks, one per parameter ("line 2, beta: ..."
  // and the indented lines under it), and the rest of its text.
  function parseCheck(text) {
    const blocks = {};
    const rest = [];
    let current = null;
    for (const line of text.replace(/\r/g, '').split('\n')) {
      const head = /^line (\d+), (\w+): (.*)$/.exec(line);
      if (head && FIELDS.includes(head[2])) {
        current = blocks[head[2]] = { line: Number(head[1]), field: head[3], lines: [] };
      } else if (current && /^ {4}/.test(line)) {
        current.lines.push(line);
      } else {
        current = null;
        rest.push(line);
      }
    }
    return { blocks, rest: rest.join('\n').trim() };
  }

  // What the check says a field reads as, for the form: the number of its
  // "reads" line, or the field's own text when it was not read.
  function readValue(block) {
    for (const line of block.lines) {
      const reads = /^ {4}reads (\S+)/.exec(line);
      if (reads) {
        const number = Number(reads[1]);
        return Number.isNaN(number) ? reads[1] : String(number);
      }
    }
    const quoted = /^"(.*)"$/.exec(block.field);
    return (quoted ? quoted[1] : block.field).trim();
  }

  let checkBlocks = {};

  function showMarks(parsed) {
    checkBlocks = parsed.blocks;
    for (const name of FIELDS) {
      const box = byId('marks-' + name);
      box.textContent = '';
      const block = parsed.blocks[name];
      if (!block) {
        box.hidden = true;
        continue;
      }
      box.hidden = false;
      const field = document.createElement('p');
      field.className = 'columns';
      field.textContent = 'columns 1–25: ' + block.field;
      box.append(field);
      let marked = false;
      for (const line of block.lines) {
        // A line indented further goes on with the line before it.
        if (!/^ {5}/.test(line)) marked = /^ {4}!/.test(line);
        const p = document.createElement('p');
        p.className = marked ? 'mark warn' : 'mark';
        p.textContent = line.trim();
        box.append(p);
      }
      box.classList.toggle('has-warning', block.lines.some((line) => /^ {4}!/.test(line)));
    }
    showProblems();
  }

  // A field that is no number says so above what the check said of it.
  function showProblems() {
    for (const name of FIELDS) {
      const box = byId('marks-' + name);
      let problem = box.querySelector('.problem');
      if (!box.dataset.problem) {
        if (problem) problem.remove();
        continue;
      }
      if (!problem) {
        problem = document.createElement('p');
        problem.className = 'problem';
        box.prepend(problem);
      }
      problem.textContent = 'Not used: ' + box.dataset.problem + '.';
      box.hidden = false;
    }
  }

  // --- Showing a round's results ---

  const links = {};
  function offer(id, bytes, type) {
    const link = byId(id);
    if (links[id]) URL.revokeObjectURL(links[id]);
    links[id] = null;
    if (!bytes) {
      link.removeAttribute('href');
      link.setAttribute('aria-disabled', 'true');
      return;
    }
    links[id] = URL.createObjectURL(new Blob([bytes], { type }));
    link.href = links[id];
    link.removeAttribute('aria-disabled');
  }

  function showRun(result) {
    byId('stdout').textContent = result.stdout;
    byId('stdout').hidden = result.stdout === '';
    byId('report').textContent = result.stderr;
    byId('report').hidden = result.stderr === '';
    offer('download-table', result.files[TABLE], 'text/csv');
  }

  // The screen of the page's narrow layout (page.css), where the picture
  // shown is the plotter's narrow one.
  const narrowScreen = window.matchMedia('(max-width: 60rem)');

  // The pictures of the last round: the default one, and the narrow one
  // while the screen is narrow.
  const pictures = { wide: null, narrow: null };
  let placed = null; // the bytes the picture shows

  // A picture's bytes in the page, the narrow layout's marked as such.
  function place(bytes, narrow) {
    const picture = byId('picture');
    picture.classList.toggle('narrow', narrow);
    if (bytes !== placed) picture.innerHTML = new TextDecoder().decode(bytes);
    placed = bytes;
  }

  // The narrow picture on a narrow screen, but at full size.
  function placePicture() {
    if (!pictures.wide) return;
    const narrow = Boolean(pictures.narrow) && !byId('picture').classList.contains('full');
    place(narrow ? pictures.narrow : pictures.wide, narrow);
  }

  // The picture bjt_plot drew; without one, why not, where the picture
  // would be: the plotter's line, or the run's refusal or report. `narrow`
  // is its narrow layout, to be shown in its place.
  function showPicture(drawn, run, narrow = null) {
    const picture = byId('picture');
    const svg = drawn && drawn.files[PICTURE];
    pictures.wide = svg || null;
    pictures.narrow = (svg && narrow && narrow.files[PICTURE]) || null;
    const message = byId('plot-message');
    const points = byId('q-points');
    points.textContent = '';
    if (!svg) {
      placed = null;
      picture.classList.remove('narrow');
      picture.classList.add('empty');
      picture.textContent = '';
      const why = document.createElement('p');
      why.textContent = drawn ? 'No picture: bjt_plot says why below.' : 'No picture: the run wrote no table.';
      picture.append(why);
      if (!drawn && run && run.stderr) {
        const said = document.createElement('pre');
        said.textContent = run.stderr.replace(/\r/g, '');
        picture.append(said);
      }
      message.textContent = drawn ? drawn.stderr.trim() : '';
      offer('download-picture', null);
      return;
    }
    picture.classList.remove('empty');
    placePicture();
    message.textContent = drawn.stderr.trim();
    if (drawn.stdout !== '') points.append(pointsTable(drawn.stdout));
    offer('download-picture', svg, 'image/svg+xml');
  }

  // The operating points bjt_plot prints for a load line, as a table.
  function pointsTable(csv) {
    const rows = csv.replace(/\r/g, '').trim().split('\n').map((line) => line.split(','));
    const table = document.createElement('table');
    const caption = table.createCaption();
    caption.textContent = 'Q-points on the load line';
    rows.forEach((cells, index) => {
      const row = (index === 0 ? table.createTHead() : table.tBodies[0] || table.createTBody()).insertRow();
      for (const cell of cells) {
        const item = document.createElement(index === 0 ? 'th' : 'td');
        item.textContent = cell;
        row.append(item);
      }
    });
    return table;
  }

  // --- Rounds: parameter file, run, picture, check ---

  const state = {
    source: 'defaults', // 'defaults', 'typed' or 'opened'
    parameterFile: null, // bytes, once known
    round: 0,
    busy: false,
    again: false,
    reading: 0, // opened files still being read, each a round to come
    typedAt: null,
  };

  const timing = { typedAt: null, drawnAt: null, milliseconds: null, rounds: 0 };

  function setSource(text) {
    byId('source').textContent = text;
  }

  async function round() {
    const number = ++state.round;
    const typedAt = state.typedAt;
    let parameterFile = state.parameterFile;
    if (state.source === 'typed') {
      const values = formValues();
      if (!values) return;
      const written = await writeParameterFile(values);
      if (written.status !== 0 || !written.files[PARAMETER_FILE]) {
        showRun(written);
        showPicture(null, written);
        return;
      }
      parameterFile = state.parameterFile = written.files[PARAMETER_FILE];
    }
    const result = await run(parameterFile);
    if (parameterFile === null) {
      // The first run wrote the parameter file and the notes.
      parameterFile = state.parameterFile = result.files[PARAMETER_FILE];
      offer('download-notes', result.files[NOTES], 'text/plain');
    }
    offer('download-parameters', parameterFile, 'text/plain');
    showRun(result);
    const table = result.status === 0 ? result.files[TABLE] : null;
    const view = viewValues();
    // On a narrow screen the picture shown first, then the one to download.
    const narrow = table && narrowScreen.matches ? await drawPicture(table, parameterFile, view, true) : null;
    if (narrow && narrow.files[PICTURE] && !byId('picture').classList.contains('full')) {
      byId('picture').classList.remove('empty');
      place(narrow.files[PICTURE], true);
    }
    const drawnAt = performance.now();
    showPicture(table ? await drawPicture(table, parameterFile, view) : null, result, narrow);
    if (typedAt !== null) {
      timing.typedAt = typedAt;
      timing.drawnAt = narrow ? drawnAt : performance.now();
      timing.milliseconds = timing.drawnAt - typedAt;
    }
    timing.rounds = number;
    document.documentElement.dataset.round = String(number);
    // A file the next round replaces is not checked: its marks would be
    // shown only to be replaced.
    if (state.again) return;
    const checked = await check(parameterFile);
    const parsed = parseCheck(checked.stdout + checked.stderr);
    showMarks(parsed);
    byId('check-text').textContent = checked.stdout + checked.stderr;
    if (state.source === 'opened') fillForm(parsed.blocks);
  }

  // Rounds one after the other; a change during one asks for another.
  async function schedule() {
    if (state.busy) {
      state.again = true;
      return;
    }
    state.busy = true;
    try {
      do {
        state.again = false;
        await round();
      } while (state.again);
    } catch (error) {
      byId('report').hidden = false;
      byId('report').textContent = 'The page failed: ' + (error && error.message ? error.message : error);
      throw error;
    } finally {
      state.busy = false;
      showIdle();
    }
  }

  // Idle: no round under way and none to come from a file being read.
  function showIdle() {
    document.documentElement.dataset.idle = String(!state.busy && state.reading === 0);
  }

  function changed() {
    document.documentElement.dataset.idle = 'false';
    schedule();
  }

  // An opened file's values as the program reads them, for typing on from.
  function fillForm(blocks) {
    for (const name of FIELDS) {
      const input = byId(name);
      input.value = blocks[name] ? readValue(blocks[name]) : '';
      const read = valueOf(name, input.value);
      input.setAttribute('aria-invalid', read.problem ? 'true' : 'false');
    }
    updateSiValue();
  }

  async function open(file) {
    ++state.reading;
    showIdle();
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } finally {
      --state.reading;
      showIdle();
    }
    state.source = 'opened';
    state.parameterFile = bytes;
    for (const name of FIELDS) byId('marks-' + name).dataset.problem = '';
    setSource(file.name + ', as it is: typing in a field writes all eight values in the program’s own layout.');
    state.typedAt = null;
    changed();
  }

  // --- Wiring ---

  makeFields();

  byId('parameters').addEventListener('input', () => {
    state.typedAt = performance.now();
    if (state.source !== 'typed') {
      state.source = 'typed';
      setSource('As typed, written in the program’s own layout.');
    }
    changed();
  });
  byId('parameters').addEventListener('submit', (event) => event.preventDefault());
  byId('view').addEventListener('input', () => {
    state.typedAt = performance.now();
    changed();
  });
  byId('view').addEventListener('submit', (event) => event.preventDefault());
  byId('full-size').addEventListener('click', (event) => {
    const full = byId('picture').classList.toggle('full');
    event.target.setAttribute('aria-pressed', String(full));
    event.target.textContent = full ? 'Fit to the page' : 'Full size';
    placePicture();
  });
  // A screen turned or a window resized past the narrow layout's width:
  // the picture drawn again for it.
  narrowScreen.addEventListener('change', () => changed());
  // The picture standing over a narrow page: its height kept in
  // --picture-panel-height, so that a field scrolled to (focused by a tap,
  // the keyboard's next key or Tab) comes to rest below it (page.css).
  const panel = document.querySelector('.picture-panel');
  new ResizeObserver(() => {
    document.documentElement.style.setProperty('--picture-panel-height', panel.offsetHeight + 'px');
  }).observe(panel);
  byId('open-file').addEventListener('change', (event) => {
    const file = event.target.files[0];
    event.target.value = '';
    if (file) open(file);
  });
  byId('defaults').addEventListener('click', () => {
    for (const parameter of PARAMETERS) {
      byId(parameter.name).value = parameter.value;
      byId('marks-' + parameter.name).dataset.problem = '';
    }
    state.source = 'defaults';
    state.parameterFile = null;
    state.typedAt = null;
    setSource('The defaults, as a first run writes them.');
    formValues();
    changed();
  });

  // A file dropped anywhere on the page.
  let dragDepth = 0;
  const hint = byId('drop-hint');
  const carriesFiles = (event) => Array.from(event.dataTransfer.types || []).includes('Files');
  document.addEventListener('dragenter', (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    ++dragDepth;
    hint.hidden = false;
  });
  document.addEventListener('dragover', (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
  });
  document.addEventListener('dragleave', () => {
    if (--dragDepth <= 0) {
      dragDepth = 0;
      hint.hidden = true;
    }
  });
  document.addEventListener('drop', (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    dragDepth = 0;
    hint.hidden = true;
    const file = event.dataTransfer.files[0];
    if (file) open(file);
  });

  // For tests and scripts: the program itself, and how the page is doing.
  window.bjt = {
    // bjt_vi in a fresh in-memory folder holding the parameter file (a
    // Uint8Array, an ArrayBuffer or a string of one character per byte), or
    // nothing at all for null: {status, stdout, stderr, files}.
    run,
    check,
    drawPicture,
    writeParameterFile,
    timing,
    // Resolves once the page has drawn everything asked of it so far.
    idle() {
      return new Promise((resolve) => {
        const wait = () => (document.documentElement.dataset.idle === 'true' ? resolve() : setTimeout(wait, 5));
        wait();
      });
    },
  };

  updateSiValue();
  changed();
})();
