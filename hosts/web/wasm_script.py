#!/usr/bin/python3
"""Writes the module's WebAssembly as a script, for a page opened straight from disk: a browser
fetches nothing from a file: address, but it runs the scripts a page names there. The script
sets window.fendrakWasm to the WebAssembly in base64; the page hands it to the module, which then
compiles it from memory instead of fetching fendrak.wasm.

    wasm_script.py fendrak.wasm fendrak.wasm.js
"""

import base64
import sys


def main():
    source, output = sys.argv[1], sys.argv[2]
    with open(source, 'rb') as wasm:
        text = base64.b64encode(wasm.read()).decode('ascii')
    with open(output, 'w', encoding='ascii') as script:
        script.write(f"window.fendrakWasm='{text}';\n")


if __name__ == '__main__':
    main()
