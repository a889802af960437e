// tests/web/run_in_folder.js: one run of a page's program on the files of a real directory.
//
// node run_in_folder.js REQUEST, REQUEST being JSON: {page, program,
// directory, args, env, out, err}. The program (bjt_vi or bjt_plot) of the
// built page folder `page` runs once, through the page's own runner
// (programs.js), in a fresh in-memory folder holding copies of the regular
// files of `directory`; afterwards the directory holds what that folder
// holds (files made, replaced and removed alike). Standard output and error
// go to the files `out` and `err`, byte for byte; the exit status is the
// program's, as a shell shows it.
'use strict';
const fs = require('fs');
const path = require('path');

async function main() {
  const request = JSON.parse(process.argv[2]);
  const { Program } = require(path.join(request.page, 'programs.js'));
  const createModule = require(path.join(request.page, request.program + '.js'));
  require(path.join(request.page, request.program + '.wasm.js'));
  const program = new Program(createModule, globalThis.bjtWasm[request.program]);

  const regular = (name) => fs.lstatSync(path.join(request.directory, name)).isFile();
  const before = fs.readdirSync(request.directory).filter(regular);
  const files = {};
  for (const name of before) files[name] = new Uint8Array(fs.readFileSync(path.join(request.directory, name)));

  const result = await program.run({ args: request.args || [], files, env: request.env || {} });

  for (const name of before) {
    if (!(name in result.files)) fs.unlinkSync(path.join(request.directory, name));
  }
  for (const [name, bytes] of Object.entries(result.files)) fs.writeFileSync(path.join(request.directory, name), bytes);
  fs.writeFileSync(request.out, Buffer.from(result.stdout, 'latin1'));
  fs.writeFileSync(request.err, Buffer.from(result.stderr, 'latin1'));
  process.exitCode = result.status;
}

main().catch((error) => {
  process.stderr.write('run_in_folder: ' + (error && error.stack ? error.stack : error) + '\n');
  process.exitCode = 125;
});
