# The generated page opened in headless Chromium, and in Firefox ESR and WebKitGTK where they
# are installed (tests/browser), with build/pixpage, build/gifgen and build/plain_page (the
# plain model of the page), which it builds first (a no-op after the tests piece). Where
# mingw-w64 and Wine are installed, the Windows build reads the lists in code pages too.
source "$repo_root/tests/browser/setup.sh"

run_browser_test() {
  echo "== browser"
  if ! browser_setup; then
    missing browser "Chromium, Node.js or the test's packages could not be set up"
    return
  fi
  local pixpage="$repo_root/build/pixpage" gifgen="$repo_root/build/gifgen"
  local plain_page="$repo_root/build/plain_page"
  if ! build build -DPIXPAGE_TESTS=ON --target pixpage gifgen plain_page; then
    echo "browser test not run: pixpage, gifgen or plain_page does not build"
    count_result 0 1
    return
  fi
  # Firefox ESR and WebKitGTK on a virtual display, and the Windows build under Wine for the
  # lists in code pages; the test skips the checks of what is missing.
  { command -v firefox-esr && command -v WebKitWebDriver && command -v Xvfb; } >/dev/null ||
    need_packages_of browsers || missing browser "Firefox ESR, WebKitGTK or Xvfb is not installed"
  { command -v wine && command -v x86_64-w64-mingw32-g++-posix; } >/dev/null ||
    need_packages_of cross wine || missing browser "mingw-w64 or Wine is not installed"
  local windows_build=
  if command -v wine >/dev/null && command -v x86_64-w64-mingw32-g++-posix >/dev/null &&
    PIXPAGE_WINDOWS_BUILD=$repo_root/build-windows "$repo_root/scripts/build-windows" \
      -DPIXPAGE_TESTS=ON >/dev/null && use_wine_prefix "$repo_root/build-windows/wineprefix"; then
    windows_build=$repo_root/build-windows
    start_wine_server
  elif command -v wine >/dev/null && command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
    missing browser "the Windows build or its Wine prefix could not be made"
  fi
  local log status pass fail skip
  log=$(mktemp)
  rm -f "$repo_root/build/browser-test.png"
  (cd "$browser_dir" && PIXPAGE_BINARY="$pixpage" GIFGEN_BINARY="$gifgen" \
    PLAIN_PAGE_BINARY="$plain_page" PIXPAGE_WINDOWS_BUILD="$windows_build" \
    node --test --test-reporter=tap </dev/null) >"$log" 2>&1
  status=$?
  [ -n "$windows_build" ] && stop_wine_server "$WINEPREFIX"
  grep -E '^(not )?ok |^# (pass|fail|skipped) ' "$log"
  pass=$(sed -n 's/^# pass \([0-9]*\)$/\1/p' "$log" | tail -n 1)
  fail=$(sed -n 's/^# fail \([0-9]*\)$/\1/p' "$log" | tail -n 1)
  skip=$(sed -n 's/^# skipped \([0-9]*\)$/\1/p' "$log" | tail -n 1)
  if [ -z "$pass" ] || [ -z "$fail" ]; then
    tail -n 40 "$log"
    pass=0
    fail=$((${fail:-0} + 1))
  elif [ "$fail" -gt 0 ] || [ "$status" -ne 0 ]; then
    head -n 200 "$log"
    [ "$fail" -eq 0 ] && fail=1
  fi
  [ -f "$repo_root/build/browser-test.png" ] &&
    echo "screenshot of the page: build/browser-test.png"
  count_result "$pass" "$fail" "${skip:-0}"
  rm -f "$log"
}

run_browser_test
