# Makes the browser test and the screenshot script runnable: Chromium, Node.js and npm, and
# the packages pinned in package-lock.json. Sourced after scripts/lib.sh.

browser_dir="$repo_root/tests/browser"

browser_setup() {
  # A Chromium of the user's own (CHROMIUM, or one on PATH) will do; else Debian's is installed.
  if [ -z "${CHROMIUM:-}" ] && ! command -v chromium >/dev/null &&
    ! command -v chromium-browser >/dev/null; then
    need_packages chromium || return 1
  fi
  # Firefox ESR and WebKitGTK (its MiniBrowser comes with libwebkit2gtk-4.1-0, which the driver
  # needs) on a virtual display, where they can be installed; the test skips one that is not.
  if ! command -v firefox-esr >/dev/null || ! command -v WebKitWebDriver >/dev/null ||
    ! command -v Xvfb >/dev/null; then
    need_packages firefox-esr webkit2gtk-driver xvfb ||
      echo "browser: Firefox ESR or WebKitGTK could not be installed; their checks are skipped"
  fi
  command -v node >/dev/null || need_packages nodejs || return 1
  command -v npm >/dev/null || need_packages npm || return 1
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
