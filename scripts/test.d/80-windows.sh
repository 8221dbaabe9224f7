# The Windows build under Wine: pixpage.exe and the in-process tests cross-built with mingw-w64
# (scripts/build-windows), then the unit and fault tests run as a Windows program and the
# end-to-end table of the Linux tests run against pixpage.exe. Wine gets a prefix of its own in
# the build folder and no display; its server is started once, kept warm for the runs, and
# stopped at the end (start_wine_server, stop_wine_server).
windows_dir=$repo_root/build-windows

# wine PROGRAM ARGS...: a GoogleTest program under Wine. Its report goes where run_gtest asks:
# a Windows program takes a path without a drive letter as relative, and Wine's drive Z: is /.
wine_gtest() {
  local args=() arg
  for arg in "$@"; do
    case $arg in
      --gtest_output=json:/*) arg=--gtest_output=json:Z:${arg#--gtest_output=json:} ;;
    esac
    args+=("$arg")
  done
  wine "${args[@]}"
}

windows_tests() {
  echo "== windows"
  if ! need_packages_of build cross wine; then
    missing windows "mingw-w64 and Wine are not installed and cannot be installed here"
    return
  fi
  if ! PIXPAGE_WINDOWS_BUILD=$windows_dir "$repo_root/scripts/build-windows" -DPIXPAGE_TESTS=ON; then
    echo "windows: the cross-build failed"
    count_result 0 1
    return
  fi
  # The Linux test binary drives pixpage.exe through the end-to-end table.
  if ! build "$repo_root/build" -DPIXPAGE_TESTS=ON --target pixpage_tests; then
    echo "windows: the Linux test build failed"
    count_result 0 1
    return
  fi

  if ! use_wine_prefix "$windows_dir/wineprefix"; then
    echo "windows: the Wine prefix could not be made"
    count_result 0 1
    return
  fi
  start_wine_server
  # Root's opens ignore file modes: the access tests run as nobody, with a prefix of its own.
  local nobody_prefix= nobody_prefix_made=
  if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
    nobody_prefix=$(nobody_prefix_folder)
    [ "$nobody_prefix" != "$windows_dir/wineprefix-nobody" ] && nobody_prefix_made=1
    local nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups env
      "WINEPREFIX=$nobody_prefix" "HOME=$nobody_prefix")
    if [ -n "$nobody_prefix" ] && make_nobody_prefix; then
      start_wine_server "${nobody[@]}"
    else
      [ -f "$windows_dir/wineboot-nobody.log" ] && tail -n 20 "$windows_dir/wineboot-nobody.log"
      echo "windows: the Wine prefix of uid 65534 could not be made in $nobody_prefix"
      [ -n "$nobody_prefix_made" ] && rm -rf "$nobody_prefix"
      nobody_prefix=
    fi
  fi

  run_gtest "windows: unit and fault tests under Wine" wine_gtest "$windows_dir/pixpage_unit_tests.exe"
  PIXPAGE_WINDOWS_BUILD=$windows_dir PIXPAGE_WINE_NOBODY_PREFIX=$nobody_prefix \
    run_gtest "windows: pixpage.exe under Wine" "$repo_root/build/pixpage_tests" \
    --gtest_filter='*/wine'

  if [ -n "$nobody_prefix" ]; then
    stop_wine_server "$nobody_prefix" "${nobody[@]}"
    [ -n "$nobody_prefix_made" ] && rm -rf "$nobody_prefix"
  fi
  stop_wine_server "$WINEPREFIX"
}

# Where the Wine prefix of nobody (uid 65534) lies: in the build folder, made once and kept,
# when nobody can reach that folder; else (a clone in a home folder of mode 0700, say) in a
# temporary folder of this run's, which it removes at the end.
nobody_prefix_folder() {
  if setpriv --reuid=65534 --regid=65534 --clear-groups test -x "$windows_dir"; then
    echo "$windows_dir/wineprefix-nobody"
  else
    echo "windows: uid 65534 cannot reach $windows_dir: its Wine prefix is made for this run" >&2
    mktemp -d "${TMPDIR:-/tmp}/pixpage-wineprefix-nobody.XXXXXX"
  fi
}

# Makes the Wine prefix of nobody in the folder $nobody_prefix, unless it is there.
make_nobody_prefix() {
  [ -f "$nobody_prefix/system.reg" ] && return 0
  mkdir -p "$nobody_prefix" && find "$nobody_prefix" -mindepth 1 -delete &&
    chown 65534:65534 "$nobody_prefix" &&
    "${nobody[@]}" sh -c 'wineboot -i && wineserver -w' >"$windows_dir/wineboot-nobody.log" 2>&1
}

windows_tests
