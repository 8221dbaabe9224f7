# The builds for Debian's other architectures: pixpage and the in-process tests cross-built with
# Debian's cross compilers (scripts/build-cross) for 64-bit ARM, 32-bit ARM, 32-bit x86 and the
# big-endian 64-bit s390x, then ctest under qemu-user and the end-to-end table of the Linux tests
# run against each build's pixpage under qemu (but for the list of a Windows tool).
# PIXPAGE_CROSS_ARCHS names fewer, or others.
cross_tests() {
  local arch=$1 dir=$repo_root/build-cross-$1
  echo "== cross $arch"
  if ! need_packages_of build qemu "cross-$arch"; then
    missing "cross $arch" "its cross compiler and qemu are not installed and cannot be installed here" 2
    return
  fi
  if ! PIXPAGE_CROSS_BUILD=$dir "$repo_root/scripts/build-cross" "$arch" -DPIXPAGE_TESTS=ON; then
    echo "cross $arch: the cross build failed"
    count_result 0 2
    return
  fi
  if ctest --test-dir "$dir" -j 4 >"$dir/ctest.log" 2>&1 &&
    grep -q '^100% tests passed, 0 tests failed out of [1-9]' "$dir/ctest.log"; then
    echo "cross $arch: ctest under qemu: $(grep '^100% tests passed' "$dir/ctest.log")"
    count_result 1 0
  else
    tail -n 40 "$dir/ctest.log"
    echo "cross $arch: ctest failed under qemu, or found no test; whole log in $dir/ctest.log"
    count_result 0 1
  fi
  # The emulator as the build runs its programs.
  local emulator
  emulator=$(sed -n 's/^CMAKE_CROSSCOMPILING_EMULATOR:[A-Z]*=//p' "$dir/CMakeCache.txt")
  PIXPAGE_CROSS_BUILD=$dir PIXPAGE_CROSS_EMULATOR=$emulator \
    run_gtest "cross $arch: pixpage under qemu" "$repo_root/build/pixpage_tests" \
    --gtest_filter='*/cross:-*.ListOfDirInACommandPromptNamesEveryFile/*'
}

# The Linux test binary drives each build's pixpage through the end-to-end table.
if build "$repo_root/build" -DPIXPAGE_TESTS=ON --target pixpage_tests; then
  for arch in ${PIXPAGE_CROSS_ARCHS:-arm64 armhf i386 s390x}; do
    cross_tests "$arch"
  done
else
  echo "cross: the Linux test build failed"
  count_result 0 1
fi
