#!/usr/bin/env bash
# Builds the web page (the `web` preset, into build/web/site) and serves that folder on this
# machine only, at http://127.0.0.1:PORT/, until Ctrl+C.
#
#   scripts/serve-web.sh [--port N]     the port: --port, else $PORT, else 8080
#
# Installs the missing Debian packages first (as root or through sudo): Emscripten and Python.
# The server (scripts/serve_site.py) sends each file with its type, application/wasm for the
# WebAssembly (browsers compile it while it downloads only then), the build's precompressed
# copies where the browser takes them, files only from inside the folder, and asks the browser
# to check for a newer copy on every load, so a rebuild shows on the next reload.
set -euo pipefail
cd "$(dirname "$0")/.."

port=${PORT:-8080}
while [ $# -gt 0 ]; do
  case $1 in
    --port) [ $# -ge 2 ] || { echo "serve-web.sh: --port needs a number" >&2; exit 2; }
      port=$2; shift 2 ;;
    --port=*) port=${1#--port=}; shift ;;
    -h|--help) sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "serve-web.sh: unknown option $1 (try --help)" >&2; exit 2 ;;
  esac
done
case $port in
  ''|*[!0-9]*) echo "serve-web.sh: the port must be a number from 1 to 65535, not '$port'" >&2
    exit 2 ;;
esac
if [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
  echo "serve-web.sh: the port must be a number from 1 to 65535, not '$port'" >&2
  exit 2
fi

bash scripts/install-deps.sh web
# Debian's emcc runs its JavaScript tools with node, which finds their modules only there.
export NODE_PATH=/usr/share/nodejs
cmake --preset web >/dev/null
cmake --build --preset web -j "${JOBS:-$(( $(nproc) < 6 ? $(nproc) : 6 ))}"

exec python3 scripts/serve_site.py --port "$port" build/web/site
