# Makes the browser test and the screenshot script runnable: Chromium, Node.js and npm, and
# the packages pinned in package-lock.json. Sourced after scripts/lib.sh.

browser_dir="$repo_root/tests/browser"

browser_setup() {
  # A Chromium, Node.js and npm of the user's own (CHROMIUM, or on PATH) will do; only what is
  # missing is taken from Debian: its npm cannot be installed beside a Node.js of another
  # origin (NodeSource's conflicts with it), which brings an npm of its own.
  if [ -z "${CHROMIUM:-}" ] && ! command -v chromium >/dev/null &&
    ! command -v chromium-browser >/dev/null; then
    need_packages_of chromium || return 1
  fi
  if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
    need_packages_of node || return 1
  fi
  local node_major
  node_major=$(node -p 'process.versions.node.split(".")[0]')
  # playwright-core as pinned in package-lock.json runs on Node.js 18 (Debian 12's) and later.
  if [ "$node_major" -lt 18 ]; then
    echo "the browser test needs Node.js 18 or later, found $(node --version)" >&2
    return 1
  fi
  # npm ci again whenever the lock file differs from the one last installed.
  local installed="$browser_dir/node_modules/.installed-lock.json"
  if ! cmp -s "$browser_dir/package-lock.json" "$installed"; then
    (cd "$browser_dir" && npm ci --no-audit --no-fund --loglevel=error </dev/null) || return 1
    cp "$browser_dir/package-lock.json" "$installed"
  fi
}
