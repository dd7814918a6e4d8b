#!/usr/bin/env python3
"""Serves a folder over HTTP on 127.0.0.1 until Ctrl+C, for tools/web.sh serve.

  tools/web_serve.py FOLDER PORT

A port that cannot be opened (in use, or kept for root) gives one line that names it and how to
choose another, and exit status 1. The module's WebAssembly goes as application/wasm, whatever the
system's list of types says: only so does a browser compile it while it downloads.
"""
import errno
import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.js': 'text/javascript'}


def main():
    folder, port = sys.argv[1], int(sys.argv[2])
    handler = functools.partial(Handler, directory=folder)
    try:
        server = http.server.ThreadingHTTPServer(('127.0.0.1', port), handler)
    except OSError as error:
        if error.errno == errno.EADDRINUSE:
            reason = 'is in use by another program'
        else:
            reason = f'cannot be opened ({error.strerror})'
        print(f'web: port {port} {reason}; choose another with tools/web.sh serve PORT, '
              f'for example tools/web.sh serve {port + 1 if port < 65535 else 8081}',
              file=sys.stderr)
        return 1
    print(f'web: serving {folder}/ at http://127.0.0.1:{port}/ (Ctrl+C ends)', flush=True)
    with server:
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass
    return 0


if __name__ == '__main__':
    sys.exit(main())
