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

# need_packages_of PART...: need_packages for the rows of PART in scripts/packages.
need_packages_of() {
  local packages=() part row
  for part in "$@"; do
    row=$(awk -v part="$part" '$1 == part { $1 = ""; print; found = 1 } END { exit !found }' \
      "$repo_root/scripts/packages") || {
      echo "scripts/packages has no row $part" >&2
      return 1
    }
    read -ra row <<<"$row"
    packages+=("${row[@]}")
  done
  need_packages "${packages[@]}"
}

# missing PIECE WHAT [COUNT]: a piece of the tests that cannot run here for want of WHAT. On a
# developer's machine its COUNT tests (default 1) are skipped, saying why; under CI (CI set),
# whose machine installs everything, they fail.
missing() {
  if [ -n "${CI:-}" ]; then
    echo "$1: failed, $2"
    count_result 0 "${3:-1}"
  else
    echo "$1: skipped, $2"
    count_result 0 0 "${3:-1}"
  fi
}

# build DIR [cmake options...] [--target TARGET...]: configures DIR and builds everything, or
# only the named targets.
build() {
  local dir=$1
  shift
  local options=() targets=()
  while [ $# -gt 0 ] && [ "$1" != --target ]; do
    options+=("$1")
    shift
  done
  [ $# -gt 0 ] && shift
  targets=("$@")
  # The project's own builds treat a warning as an error. What the configure says stays in
  # DIR/configure.log.
  mkdir -p "$dir" || return 1
  cmake -S "$repo_root" -B "$dir" -G Ninja -DPIXPAGE_WERROR=ON "${options[@]}" >"$dir/configure.log" 2>&1 || {
    cat "$dir/configure.log"
    return 1
  }
  local target_args=()
  [ ${#targets[@]} -gt 0 ] && target_args=(--target "${targets[@]}")
  # With PIXPAGE_VERBOSE_BUILD set, the log has every command (for blhc).
  cmake --build "$dir" "${target_args[@]}" -- -k 0 ${PIXPAGE_VERBOSE_BUILD:+-v} >"$dir/build-output.log" 2>&1 || {
    cat "$dir/build-output.log"
    return 1
  }
}

# use_wine_prefix DIR: runs Wine from now on with the prefix DIR, made there once (its log in
# wineboot.log beside it), and without a display.
use_wine_prefix() {
  export WINEPREFIX=$1 WINEARCH=win64 WINEDEBUG=-all
  # No .NET or HTML engine to install into the prefix, and no window to show.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  unset DISPLAY WAYLAND_DISPLAY
  [ -f "$WINEPREFIX/system.reg" ] && return 0
  # A prefix that another user made cannot be used: make it anew.
  rm -rf "$WINEPREFIX"
  local log=${WINEPREFIX%/*}/wineboot.log
  mkdir -p "${WINEPREFIX%/*}" || return 1
  if ! wineboot -i >"$log" 2>&1 || ! wineserver -w; then
    cat "$log"
    return 1
  fi
}

# start_wine_server [COMMAND...]: a persistent Wine server for the prefix in WINEPREFIX, or for
# the one that COMMAND runs Wine with (setpriv ... env WINEPREFIX=...): without one, every run
# would start and stop its own. It is warmed with its services started away from the tests'
# handles.
start_wine_server() {
  "$@" wineserver -p >/dev/null 2>&1
  "$@" wine cmd /c exit </dev/null >/dev/null 2>&1
}

# stop_wine_server PREFIX [COMMAND...]: stops the Wine server of PREFIX, run as COMMAND runs
# Wine, and removes the folder it leaves behind.
stop_wine_server() {
  local prefix=$1
  shift
  "$@" wineserver -k 2>/dev/null
  remove_server_folder "$prefix"
}

# A Wine server leaves its folder (wine-*/server-DEVICE-INODE, named after its prefix) in the
# temporary directory when it stops; that of PREFIX goes, and the wine-* folder if it is empty.
remove_server_folder() {
  local id folder
  id=$(printf '%x-%x' "$(stat -c %d "$1")" "$(stat -c %i "$1")") || return
  for folder in "${TMPDIR:-/tmp}"/wine-*/server-"$id"; do
    [ -d "$folder" ] || continue
    rm -rf "$folder"
    rmdir "${folder%/*}" 2>/dev/null
  done
}

passed=0
failed=0
skipped=0

# Prints what one test printed in a GoogleTest log: from its "[ RUN      ]" line to the line
# that ends it ("[       OK ]", "[  FAILED  ]" or "[  SKIPPED ]", the name from column 14 on).
print_test_output() {
  awk -v test="$2" '
    $0 == "[ RUN      ] " test { show = 1 }
    show { print }
    show && /^\[ *(OK|FAILED|SKIPPED) *\] / {
      rest = substr($0, 14)
      if (rest == test || index(rest, test " ") == 1) show = 0
    }
  ' "$1" | head -n 150
}

# run_gtest LABEL COMMAND...: runs one GoogleTest binary and adds its counts, read from its JSON
# report. A binary that writes no report, or ends with a failing status while its report shows
# no failure (a crash after the last test, a sanitizer's finding at exit), counts as one failure.
# Prints the output of each failed test and the reason of each skipped one; after a failure the
# whole log is kept.
run_gtest() {
  local label=$1
  shift
  local log report
  log=$(mktemp)
  report=$(mktemp)
  echo "== $label"
  rm -f "$report"
  "$@" --gtest_color=no --gtest_output="json:$report" >"$log" 2>&1
  local status=$?
  local p=0 f=0 s=0 results outcome test
  if [ -s "$report" ] && results=$(jq -r '.testsuites[] | .name as $suite | .testsuite[]
      | select(.status == "RUN")
      | (if .failures then "failed" elif .result == "SKIPPED" then "skipped" else "passed" end)
        + " " + $suite + "." + .name' "$report"); then
    while read -r outcome test; do
      case $outcome in
        passed) p=$((p + 1)) ;;
        failed)
          f=$((f + 1))
          echo "FAILED $test"
          print_test_output "$log" "$test"
          ;;
        skipped)
          s=$((s + 1))
          echo "SKIPPED $test"
          # The reason is what the test printed after its "Skipped" line.
          print_test_output "$log" "$test" | sed -n '/: Skipped$/,$p' | sed '1d;$d;/^$/d'
          ;;
      esac
    done <<<"$results"
    if [ "$status" -ne 0 ] && [ "$f" -eq 0 ]; then
      tail -n 40 "$log"
      echo "$label: status $status although no test failed"
      f=1
    fi
  else
    tail -n 40 "$log"
    echo "$label: no test report (status $status)"
    f=$((f + 1))
  fi
  echo "$label: $p passed, $f failed, $s skipped"
  passed=$((passed + p))
  failed=$((failed + f))
  skipped=$((skipped + s))
  if [ "$f" -gt 0 ]; then
    echo "$label: whole log in $log"
    rm -f "$report"
  else
    rm -f "$log" "$report"
  fi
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
