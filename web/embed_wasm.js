// web/embed_wasm.js: a module's bytes as a script, for a page that can fetch nothing.
//
// node embed_wasm.js MODULE.wasm NAME OUT.js writes OUT.js, which adds the
// bytes of MODULE.wasm in base64 to the global bjtWasm under NAME. A page
// opened from file:// may load scripts but not fetch a file beside it.
'use strict';
const fs = require('fs');

const [wasm, name, out] = process.argv.slice(2);
if (!out) {
  process.stderr.write('usage: node embed_wasm.js MODULE.wasm NAME OUT.js\n');
  process.exit(2);
}
const text =
  `// ${name}.wasm in base64, made at the build from the program's module.\n` +
  `(globalThis.bjtWasm = globalThis.bjtWasm || {})[${JSON.stringify(name)}] =\n` +
  `  ${JSON.stringify(fs.readFileSync(wasm).toString('base64'))};\n`;
fs.writeFileSync(out, text);
