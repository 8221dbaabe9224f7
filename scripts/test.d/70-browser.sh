# The generated page opened in headless Chromium (tests/browser), with build/pixpage and
# build/gifgen, which it builds first (a no-op after the tests piece).
source "$repo_root/tests/browser/setup.sh"

run_browser_test() {
  echo "== browser"
  if ! browser_setup; then
    missing browser "Chromium, Node.js or the test's packages could not be set up"
    return
  fi
  local pixpage="$repo_root/build/pixpage" gifgen="$repo_root/build/gifgen"
  if ! build build -DPIXPAGE_TESTS=ON --target pixpage gifgen; then
    echo "browser test not run: pixpage or gifgen does not build"
    count_result 0 1
    return
  fi
  local log status pass fail
  log=$(mktemp)
  rm -f "$repo_root/build/browser-test.png"
  (cd "$browser_dir" && PIXPAGE_BINARY="$pixpage" GIFGEN_BINARY="$gifgen" \
    node --test --test-reporter=tap </dev/null) >"$log" 2>&1
  status=$?
  grep -E '^(not )?ok |^# (pass|fail) ' "$log"
  pass=$(sed -n 's/^# pass \([0-9]*\)$/\1/p' "$log" | tail -n 1)
  fail=$(sed -n 's/^# fail \([0-9]*\)$/\1/p' "$log" | tail -n 1)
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
  count_result "$pass" "$fail"
  rm -f "$log"
}

run_browser_test
