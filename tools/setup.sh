#!/usr/bin/env bash
# Installs the Debian packages of tools/debian-packages.txt that are missing, then configures the build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

mapfile -t wanted < <(grep -v '^#' "$root/tools/debian-packages.txt" | sed '/^$/d')
missing=()
for p in "${wanted[@]}"; do
  # node and npm may come from another source than Debian's packages; keep what is there.
  if [[ $p == nodejs || $p == npm ]] && command -v "${p/nodejs/node}" >/dev/null; then continue; fi
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo=sudo
  echo "installing: ${missing[*]}"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}" </dev/null
fi

# The interface's packages, exactly as package-lock.json pins them; skipped while the lock is unchanged.
node_ok=$(node -e 'const [a, b] = process.versions.node.split(".").map(Number);
  console.log(a > 22 || (a === 22 && b >= 12) || (a === 20 && b >= 19) ? "yes" : "no")' 2>/dev/null || echo no)
if [[ $node_ok != yes ]]; then
  echo "setup: the interface build needs Node.js 20.19 or newer (found: $(node --version 2>/dev/null || echo none))." >&2
  echo "setup: Debian 12's nodejs is older; install a newer Node.js and run tools/setup.sh again." >&2
  exit 1
fi
lock_hash=$(sha256sum "$root/ui/package-lock.json" | cut -d' ' -f1)
if [[ $(cat "$root/ui/node_modules/.tv-lock-hash" 2>/dev/null) != "$lock_hash" ]]; then
  (cd "$root/ui" && npm ci --no-audit --no-fund --loglevel=error)
  echo "$lock_hash" >"$root/ui/node_modules/.tv-lock-hash"
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
