#!/bin/sh
# Builds the playground into web/dist/: the engine compiled to WebAssembly (inside its script), the page,
# its script bundled with the editor from the npm packages that web/package-lock.json pins, and the
# examples bundled as a script. Installs the Debian packages the build lacks (Emscripten among them) first.
set -eu
cd "$(dirname "$0")/.."

scripts/install-packages emscripten cmake ninja-build python3
# Any Node.js with npm will do; a machine without one gets Debian's.
command -v npm >/dev/null || scripts/install-packages nodejs npm

# Debian's Emscripten finds its JavaScript modules (acorn) only through NODE_PATH.
NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTOLVANE_TESTS=OFF -DTOLVANE_BENCH=OFF
NODE_PATH=/usr/share/nodejs cmake --build build-web --target tolvane-core

dist=web/dist
rm -rf "$dist"
mkdir -p "$dist"
(cd web && npm ci --prefer-offline --ignore-scripts --no-audit --no-fund && npm run --silent bundle)
cp build-web/web/tolvane-core.js web/index.html web/style.css "$dist"
python3 - examples "$dist/examples.js" <<'PY'
import json, os, sys
folder, target = sys.argv[1:]
texts = {}
for name in sorted(os.listdir(folder)):
    if name.endswith(".yml"):
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            texts[name] = f.read()
with open(target, "w", encoding="utf-8") as f:
    f.write("// The files of examples/, bundled when the page was built.\n")
    f.write("globalThis.tolvaneExamples = %s;\n" % json.dumps(texts, ensure_ascii=False, indent=1))
PY
echo "built $dist: open $dist/index.html, or serve it with: python3 -m http.server -d $dist"
