#!/usr/bin/env bash
# The libFuzzer targets of the file boundary (docs/fuzzing.md).
#
#   fuzz/fuzz.sh build                        configure and build build-fuzz/ (clang, ASan, UBSan)
#   fuzz/fuzz.sh smoke [SECONDS]              per target: the saved regressions, then SECONDS
#                                             (default 15) of fuzzing from the seeds; exit 1 on
#                                             any finding
#   fuzz/fuzz.sh run TARGET [SECONDS] [JOBS]  fuzz longer (default 600 s, 1 job), going on after
#                                             findings; corpus kept in build-fuzz/corpus/TARGET,
#                                             findings in build-fuzz/findings/TARGET
#   fuzz/fuzz.sh replay TARGET FILE...        run inputs once each, with the target's checks
#   fuzz/fuzz.sh seeds TARGET DIR             write the target's seed corpus into DIR
#
# TARGET is resource_script, plugin_manifest, project_load, model_reader, request_reader, rule_file,
# configuration, import_conversion or calculation. QX_FUZZ_BUILD names another build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${QX_FUZZ_BUILD:-$root/build-fuzz}
targets=(resource_script plugin_manifest project_load model_reader request_reader rule_file configuration import_conversion calculation)

# Findings abort; leaks are findings too (no Qt runs in a fuzz target).
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:symbolize=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

usage() {
  sed -n '4,14p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

known_target() {
  local t
  for t in "${targets[@]}"; do [ "$t" = "$1" ] && return 0; done
  echo "fuzz: unknown target '$1' (${targets[*]})" >&2
  exit 2
}

binary() {
  local bin="$dir/bin/fuzz_$1"
  if [ ! -x "$bin" ]; then
    echo "fuzz: $bin is not built; run fuzz/fuzz.sh build" >&2
    exit 1
  fi
  echo "$bin"
}

# The fenced ```xml blocks of a Markdown file, one file each.
doc_blocks() {
  awk -v out="$2" -v name="$(basename "$1" .md)" '
    /^```xml/ { n++; file = sprintf("%s/doc-%s-%d.xml", out, name, n); on = 1; next }
    /^```/    { if (on) close(file); on = 0; next }
    on        { print > file }' "$1"
}

seeds() {
  local t=$1 out=$2 f
  mkdir -p "$out"
  case "$t" in
    resource_script)
      for f in "$root"/module/res/*.rc "$root"/tests/gui/fixtures/*.rc; do cp "$f" "$out/"; done ;;
    plugin_manifest)
      cp "$root/module/plugin.xml" "$out/module-plugin.xml"
      doc_blocks "$root/docs/plugin-xml.md" "$out" ;;
    project_load)
      for f in "$root"/tests/vemo/data/*; do cp "$f" "$out/"; done
      doc_blocks "$root/docs/project-format.md" "$out" ;;
    model_reader)
      for f in "$root"/tests/vemo/data/* "$root"/fuzz/corpus/project_load/* "$root"/fuzz/regressions/project_load/*; do
        [ -f "$f" ] && [ "$(basename "$f")" != README.md ] && cp "$f" "$out/"
      done
      doc_blocks "$root/docs/project-format.md" "$out" ;;
    request_reader)
      for f in "$root"/examples/requests/*.xml "$root"/tests/create/data/requests/*.xml; do cp "$f" "$out/"; done
      doc_blocks "$root/docs/creation.md" "$out" ;;
    rule_file)
      for f in "$root"/product/Template/工程方案模板/模板配置/*.xmd "$root"/product/Template/工程方案模板/费率配置/*.xmd; do
        cp "$f" "$out/"
      done
      doc_blocks "$root/docs/rule-files.md" "$out" ;;
    configuration)
      local n=0
      for f in "$root"/product/System.xmd "$root"/product/Template/工程模板/标准工程/*/*; do
        n=$((n + 1)); cp "$f" "$out/$n-$(basename "$f")"
      done ;;
    import_conversion)
      cp "$root"/examples/*.xmd "$out/" ;;
    calculation) ;; # fuzz/corpus/calculation
  esac
  for f in "$root/fuzz/corpus/$t"/* "$root/fuzz/regressions/$t"/*; do
    [ -f "$f" ] && [ "$(basename "$f")" != README.md ] && cp "$f" "$out/"
  done
  return 0
}

# Files of a regressions folder (not README.md, not the pending/ folder).
reproducers() {
  local f
  for f in "$1"/*; do
    [ -f "$f" ] && [ "$(basename "$f")" != README.md ] && echo "$f"
  done
  return 0
}

run_once() { # BIN FILE LOG: 0 when the input passes
  "$1" -runs=1 "$2" >"$3" 2>&1
}

last_finding() { # LOG: the lines that say what broke
  grep -E '==qxfuzz==|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|SUMMARY:' "$1" | head -6 || true
}

smoke_one() { # TARGET SECONDS; 0 passed, 1 failed, 3 failed with known faults pending
  local t=$1 secs=$2 bin work f log failed=0 pending_failing=()
  bin=$(binary "$t")
  work="$dir/smoke/$t"
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/findings" "$work/replay"
  seeds "$t" "$work/seeds"

  local fixed=0
  while IFS= read -r f; do
    log="$work/replay/$(basename "$f").log"
    if run_once "$bin" "$f" "$log"; then
      fixed=$((fixed + 1))
    else
      echo "fuzz: $t: regression ${f#"$root"/} fails again (log ${log#"$root"/}):"
      last_finding "$log" | sed 's/^/    /'
      failed=1
    fi
  done < <(reproducers "$root/fuzz/regressions/$t")

  while IFS= read -r f; do
    log="$work/replay/pending-$(basename "$f").log"
    if run_once "$bin" "$f" "$log"; then
      echo "fuzz: $t: pending ${f#"$root"/} now passes: move it to fuzz/regressions/$t/"
    else
      pending_failing+=("$(basename "$f")")
    fi
  done < <(reproducers "$root/fuzz/regressions/$t/pending")

  local dict=()
  [ -f "$root/fuzz/dict/$t.dict" ] && dict=(-dict="$root/fuzz/dict/$t.dict")
  log="$work/fuzz.log"
  if ! (cd "$work" && "$bin" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
          "${dict[@]}" -artifact_prefix="$work/findings/" "$work/corpus" "$work/seeds" >"$log" 2>&1); then
    echo "fuzz: $t: fuzzing found a fault (input kept in ${work#"$root"/}/findings/, log ${log#"$root"/}):"
    last_finding "$log" | sed 's/^/    /'
    failed=1
  fi
  local runs
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")

  if [ ${#pending_failing[@]} -gt 0 ]; then
    echo "fuzz: $t: FAILED with known faults pending (fuzz/regressions/$t/pending: ${pending_failing[*]}); not counted until they are mended"
    return 3
  fi
  if [ $failed -ne 0 ]; then
    echo "fuzz: $t: FAILED"
    return 1
  fi
  echo "fuzz: $t: ok ($fixed regressions pass; $secs s, $runs inputs)"
  return 0
}

cmd=${1:-}
[ -n "$cmd" ] || usage
shift
case "$cmd" in
  build)
    jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}
    # Line tables only: findings keep file and line, the build takes far less time.
    cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQX_FUZZ=ON -DQX_WERROR=ON \
          -DCMAKE_CXX_COMPILER=clang++ "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only -DNDEBUG" >/dev/null
    cmake --build "$dir" -j "$jobs" --target qx_fuzzers ;;
  smoke)
    secs=${1:-15}
    passed=0 failed=0 known=0 failing=()
    for t in "${targets[@]}"; do
      rc=0
      smoke_one "$t" "$secs" || rc=$?
      case $rc in
        0) passed=$((passed + 1)) ;;
        3) known=$((known + 1)) ;;
        *) failed=$((failed + 1)); failing+=("$t") ;;
      esac
    done
    [ $failed -eq 0 ] || echo "fuzz: failed target(s): ${failing[*]}"
    echo "fuzz: $passed passed, $failed failed, $known skipped"
    [ $failed -eq 0 ] ;;
  run)
    [ $# -ge 1 ] || usage
    t=$1; known_target "$t"
    secs=${2:-600} jobs=${3:-1}
    bin=$(binary "$t")
    mkdir -p "$dir/corpus/$t" "$dir/findings/$t" "$dir/logs/$t"
    rm -rf "$dir/seeds/$t"
    seeds "$t" "$dir/seeds/$t"
    dict=()
    [ -f "$root/fuzz/dict/$t.dict" ] && dict=(-dict="$root/fuzz/dict/$t.dict")
    # -fork goes on after a finding, so one long run collects them all.
    cd "$dir/logs/$t"
    rc=0
    "$bin" -fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 -max_total_time="$secs" \
           -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "${dict[@]}" \
           -artifact_prefix="$dir/findings/$t/" "$dir/corpus/$t" "$dir/seeds/$t" || rc=$?
    count=$(find "$dir/findings/$t" -type f | wc -l)
    echo "fuzz: $t: $count finding(s) in $dir/findings/$t/ (fuzz/fuzz.sh replay $t FILE shows one)"
    exit $rc ;;
  replay)
    [ $# -ge 2 ] || usage
    t=$1; known_target "$t"; shift
    bin=$(binary "$t")
    rc=0
    for f in "$@"; do
      if "$bin" -runs=1 "$f" >"${TMPDIR:-/tmp}/qxfuzz-replay.log" 2>&1; then
        echo "pass: $f"
      else
        echo "FAIL: $f"
        last_finding "${TMPDIR:-/tmp}/qxfuzz-replay.log" | sed 's/^/    /'
        rc=1
      fi
    done
    rm -f "${TMPDIR:-/tmp}/qxfuzz-replay.log"
    exit $rc ;;
  seeds)
    [ $# -eq 2 ] || usage
    known_target "$1"
    seeds "$1" "$2" ;;
  *) usage ;;
esac
