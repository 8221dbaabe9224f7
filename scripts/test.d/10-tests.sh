# Unit, end-to-end, terminal and fault tests: one GoogleTest binary.
if build build -DPIXPAGE_TESTS=ON; then
  run_gtest "tests" build/pixpage_tests
else
  echo "build failed"
  count_result 0 1
fi
