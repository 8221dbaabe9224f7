# The list reader fuzz target: every seed of the corpus once, then a short fuzzing run. Needs
# clang with its fuzzer runtime; without it both count as skipped.
echo "== fuzz"
need_packages clang libclang-rt-dev || true
fuzz_findings=$(mktemp -d)
fuzz_kept=
for fuzz_args in --replay 20; do
  PIXPAGE_FUZZ_FINDINGS=$fuzz_findings scripts/fuzz "$fuzz_args"
  case $? in
    0) count_result 1 0 ;;
    3)
      echo "fuzz: skipped, clang++ with libFuzzer is not available"
      count_result 0 0 2
      break
      ;;
    *)
      count_result 0 1
      fuzz_kept=1
      ;;
  esac
done
if [ -n "$fuzz_kept" ]; then
  echo "fuzz: inputs and log kept in $fuzz_findings"
else
  rm -rf "$fuzz_findings"
fi
unset fuzz_findings fuzz_kept fuzz_args
