# Shared by the scripts: installing what is missing, building, and counting test results.

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Installs the Debian packages among "$@" that are not installed yet.
need_packages() {
  local missing=()
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: ${missing[*]} (install them, or run this script as root)" >&2
    return 1
  fi
  echo "installing: ${missing[*]}"
  if [ -z "${apt_updated:-}" ]; then
    apt-get update -qq >/dev/null || return 1
    apt_updated=1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" \
    >/dev/null
}

# build DIR [cmake options...]
build() {
  local dir=$1
  shift
  cmake -S "$repo_root" -B "$dir" -G Ninja "$@" >/dev/null || return 1
  cmake --build "$dir" -- -k 0 >"$dir/build-output.log" 2>&1 || {
    cat "$dir/build-output.log"
    return 1
  }
}

passed=0
failed=0
skipped=0

# Runs one GoogleTest binary and adds its counts; a binary that dies counts as one failure.
run_gtest() {
  local label=$1
  shift
  local log
  log=$(mktemp)
  echo "== $label"
  "$@" --gtest_color=no >"$log" 2>&1
  local status=$?
  grep -E '^\[  (FAILED|SKIPPED) |^\[  PASSED  \]|^\[==========\]' "$log" | grep -v 'listed below' || true
  local p f s
  p=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) test.*/\1/p' "$log" | tail -n 1)
  f=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) test.*/\1/p' "$log" | tail -n 1)
  s=$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) test.*/\1/p' "$log" | tail -n 1)
  if [ -z "$p" ]; then
    tail -n 40 "$log"
    p=0
    f=$((${f:-0} + 1))
  elif [ "${f:-0}" -gt 0 ] || [ "$status" -ne 0 ]; then
    grep -B 30 -E '^\[  FAILED  \] [A-Za-z]' "$log" | grep -v '^\[       OK' | head -n 150
    [ "${f:-0}" -eq 0 ] && f=1
  fi
  passed=$((passed + p))
  failed=$((failed + ${f:-0}))
  skipped=$((skipped + ${s:-0}))
  rm -f "$log"
}

# Adds the result of a suite that is not a GoogleTest binary.
count_result() {
  passed=$((passed + $1))
  failed=$((failed + $2))
  skipped=$((skipped + ${3:-0}))
}

print_totals() {
  if [ "$skipped" -gt 0 ]; then
    echo "$passed passed, $failed failed, $skipped skipped"
  else
    echo "$passed passed, $failed failed"
  fi
}
