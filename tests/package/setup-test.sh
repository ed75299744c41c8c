#!/usr/bin/env bash
# setup-test.sh SOURCE-DIR
# What scripts/run installs and builds on a fresh machine, without installing anything:
# - no test-only package (scripts/setup test, less run) is in the run set, nor among the
#   packages the run set brings with it (apt's dependencies, without recommends, as
#   scripts/setup installs), nor in apt's dry run of installing the run set;
# - a tree configured as scripts/run configures it finds no test package, and building
#   qxhost there builds no test, benchmark or manual page.
set -euo pipefail
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "setup-test: $*" >&2; exit 1; }

mapfile -t run < <("$source/scripts/setup" --list run)
mapfile -t all < <("$source/scripts/setup" --list test)
[ ${#run[@]} -gt 0 ] || fail "scripts/setup --list run lists nothing"
test_only=$(comm -13 <(printf '%s\n' "${run[@]}" | sort -u) <(printf '%s\n' "${all[@]}" | sort -u))
# Named too, so that moving one into the run set fails here.
for p in libgtest-dev libgmock-dev libbenchmark-dev clang llvm g++-mingw-w64-x86-64-posix xvfb xdotool \
         imagemagick lintian strace zsh dpkg-dev; do
  grep -qx "$p" <<<"$test_only" || fail "$p is not a test-only package of scripts/setup"
done

apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks --no-replaces \
  --no-enhances "${run[@]}" >"$work/depends" 2>"$work/depends.err" ||
  fail "apt-cache cannot resolve the run set (run apt-get update first): $(head -3 "$work/depends.err")"
grep -v '^ ' "$work/depends" | tr -d '<>' | sed 's/:any$//' | sort -u >"$work/closure"
brought=$(comm -12 "$work/closure" <(sort -u <<<"$test_only"))
[ -z "$brought" ] || fail "the run set brings test-only packages: $brought"

apt-get -s -o Debug::NoLocking=1 install --no-install-recommends "${run[@]}" >"$work/dry-run" 2>&1 ||
  fail "apt's dry run of the run set failed: $(tail -3 "$work/dry-run")"
installs=$(awk '/^Inst /{print $2}' "$work/dry-run" | sort -u)
brought=$(comm -12 <(printf '%s\n' $installs | sort -u) <(sort -u <<<"$test_only"))
[ -z "$brought" ] || fail "installing the run set would install: $brought"

# The run tree, configured without the test packages found: GoogleTest, Google
# Benchmark and python3 are not looked for.
cmake -S "$source" -B "$work/tree" -G Ninja -DQX_BUILD_TESTS=OFF -DQX_BUILD_BENCH=OFF -DQX_BUILD_DOCS=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON >"$work/configure" 2>&1 ||
  fail "the run tree does not configure without the test packages: $(tail -5 "$work/configure")"
ninja -C "$work/tree" -t commands qxhost >"$work/plan" || fail "ninja cannot list the commands that build qxhost"
grep -q 'libqxbillnewtbproject.so' "$work/plan" || fail "building qxhost does not build the module"
! grep -E ' (tests|bench|docs)/' "$work/plan" || fail "building qxhost builds the lines above"
exit 0
