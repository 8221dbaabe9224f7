# The whole test suite once more, built with AddressSanitizer and UndefinedBehaviorSanitizer:
# the tool it runs is the sanitized one too. Tests that trace the tool switch off the leak
# checker for it themselves (it cannot run under a tracer).
if build build-sanitize -DPIXPAGE_TESTS=ON -DPIXPAGE_SANITIZE=ON; then
  run_gtest "tests under ASan+UBSan" build-sanitize/pixpage_tests
else
  echo "sanitizer build failed"
  count_result 0 1
fi
