# Unit, end-to-end, terminal and fault tests: one GoogleTest binary. Then ctest, as a
# packager's test step runs it: the in-process cases of pixpage_unit_tests, one by one.
if build build -DPIXPAGE_TESTS=ON; then
  run_gtest "tests" build/pixpage_tests
  echo "== ctest"
  # The cases take well under a second together: four processes at once are enough, and more
  # would only crowd a machine that others share.
  if ctest --test-dir build -j 4 >build/ctest.log 2>&1 &&
    grep -q '^100% tests passed, 0 tests failed out of [1-9]' build/ctest.log; then
    echo "ctest: $(grep -o '0 tests failed out of [0-9]*' build/ctest.log | grep -o '[0-9]*$') cases passed"
    count_result 1 0
  else
    tail -n 40 build/ctest.log
    echo "ctest: failed, or found no test; whole log in build/ctest.log"
    count_result 0 1
  fi
else
  echo "build failed"
  count_result 0 1
fi
