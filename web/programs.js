// web/programs.js: bjt_vi and bjt_plot as WebAssembly module instances, one per run, on files in memory.
//
// A program ends its process: once it has, its instance is spent. So every
// run gets an instance of its own, made from the module compiled once, with
// a fresh in-memory folder holding the files it is given; its standard
// output and error are caught byte for byte, and its exit status is kept.
// The page (page.js) and the tests under node (tests/web) run the programs
// through this file alone.
//
// In a page the module bytes come from <name>.wasm.js (made by
// embed_wasm.js at the build), since a page opened from file:// can fetch
// nothing; under node they are read the same way, from the same folder.
(function (root) {
  'use strict';

  const FOLDER = '/run';

  function bytesOfBase64(text) {
    if (typeof Buffer === 'function') return new Uint8Array(Buffer.from(text, 'base64'));
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  // One character per byte: the console bytes as text, nothing lost.
  function textOfBytes(bytes) {
    let text = '';
    for (let at = 0; at < bytes.length; at += 8192) {
      text += String.fromCharCode.apply(null, bytes.subarray(at, at + 8192));
    }
    return text;
  }

  // Text as its UTF-8 bytes, one character per byte.
  const utf8Bytes = (text) => textOfBytes(new TextEncoder().encode(text));

  function isExit(error) {
    return error !== null && typeof error === 'object' && error.name === 'ExitStatus';
  }

  class Program {
    // createModule: the factory of the module's glue (createBjtVi,
    // createBjtPlot); wasmBase64: its bytes as the .wasm.js file holds them.
    constructor(createModule, wasmBase64) {
      this.createModule = createModule;
      this.compiled = WebAssembly.compile(bytesOfBase64(wasmBase64));
    }

    // Runs the program once. `files` maps names to bytes (Uint8Array or a
    // string of one character per byte), `env` the environment variables
    // the program sees. `call` runs it in the instance: by default its main
    // with `args`. Arguments and environment are text, which the program
    // gets in UTF-8. Resolves to {status, stdout, stderr, files}: the exit
    // status as a shell shows it (0 to 255), the two streams as text of one
    // character per byte, and every file the folder holds afterwards.
    async run({ args = [], files = {}, env = {}, call = null } = {}) {
      const compiled = await this.compiled;
      const stdout = [];
      const stderr = [];
      let status = null;
      const instance = await this.createModule({
        noInitialRun: true,
        instantiateWasm(imports, receive) {
          WebAssembly.instantiate(compiled, imports).then((made) => receive(made, compiled));
          return {};
        },
        // Under node the glue would end the whole process with the program.
        quit(code, toThrow) {
          throw toThrow;
        },
        print() {},
        printErr() {},
        preRun: [
          (module) => {
            module.FS.init(
              () => null,
              (byte) => stdout.push(byte & 0xff),
              (byte) => stderr.push(byte & 0xff),
            );
            // The glue writes the environment one byte per character and
            // the arguments in UTF-8: both reach the program in UTF-8.
            for (const [name, value] of Object.entries(env)) module.ENV[utf8Bytes(name)] = utf8Bytes(value);
          },
        ],
        onExit(code) {
          status = code;
        },
      });
      const fs = instance.FS;
      fs.mkdir(FOLDER);
      fs.chdir(FOLDER);
      for (const [name, bytes] of Object.entries(files)) {
        fs.writeFile(name, typeof bytes === 'string' ? Uint8Array.from(bytes, (c) => c.charCodeAt(0)) : bytes);
      }
      try {
        if (call) call(instance);
        else instance.callMain(args);
      } catch (error) {
        if (!isExit(error)) throw error;
      }
      const left = {};
      for (const name of fs.readdir(FOLDER)) {
        if (name === '.' || name === '..') continue;
        if (fs.isFile(fs.stat(name).mode)) left[name] = fs.readFile(name);
      }
      return {
        status: status === null ? 0 : status & 0xff,
        stdout: textOfBytes(Uint8Array.from(stdout)),
        stderr: textOfBytes(Uint8Array.from(stderr)),
        files: left,
      };
    }
  }

  const api = { Program, textOfBytes, bytesOfBase64 };
  if (typeof module === 'object' && module.exports) module.exports = api;
  else root.BjtPrograms = api;
})(typeof globalThis !== 'undefined' ? globalThis : this);
