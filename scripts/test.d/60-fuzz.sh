# The list reader fuzz target: every seed of the corpus once, then a short fuzzing run. Needs
# clang with its fuzzer runtime; without it both are missing (skipped, or failed under CI).
echo "== fuzz"
need_packages_of fuzz || true
fuzz_findings=$(mktemp -d)
fuzz_kept=
for fuzz_args in --replay 20; do
  PIXPAGE_FUZZ_FINDINGS=$fuzz_findings scripts/fuzz "$fuzz_args"
  case $? in
    0) count_result 1 0 ;;
    3)
      missing fuzz "clang++ with libFuzzer is not available" 2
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
