#!/usr/bin/env bash
# scripts/check-includes, on a worktree of the checkout's commit: a new file that leans on an
# include it lacks fails; a changed header has itself and every file that includes it checked
# again, so that one that leaned on a lost include line or on a declaration moved elsewhere fails;
# a test header that stops including what it uses fails alone; the marker moves on to a committed
# tree that passes, but not under CI.
set -u
top=$1
fail() { echo "FAIL: $*"; exit 1; }
passed=0

work=$(mktemp -d)
tree="$work/tree"
cleanup() { git -C "$top" worktree remove --force "$tree" >/dev/null 2>&1; rm -rf "$work"; }
trap cleanup EXIT
git -C "$top" worktree add --detach "$tree" HEAD >/dev/null 2>&1 || fail "no worktree of HEAD"
cd "$tree" || fail "no worktree"
git config user.email check@neska.invalid && git config user.name check
# The checkout's script as it is, run on the worktree's files.
cp "$top/scripts/check-includes" scripts/check-includes
export BUILD_DIR=build-includes JOBS=${JOBS:-2}
check=scripts/check-includes

# A new test that uses a container it never includes.
printf '#include <gtest/gtest.h>\nTEST(Probe, Set) { std::unordered_multiset<int> s; EXPECT_TRUE(s.empty()); }\n' \
    > tests/base/tools/zz_probe_test.cpp
out=$("$check" tests/base/tools/zz_probe_test.cpp) && fail "a file without its include passed: $out"
grep -q 'tests/base/tools/zz_probe_test.cpp does not compile on its own' <<<"$out" || fail "the file was not named: $out"
passed=$((passed + 1))
rm tests/base/tools/zz_probe_test.cpp

# A header and a test that leans on its include of <unordered_set>, committed as checked.
printf '#pragma once\n\n#include <string>\n#include <unordered_set>\n\nnamespace neska {\ninline std::string zzProbe() { return "x"; }\n}  // namespace neska\n' \
    > src/base/tools/zz_probe.h
# The test reaches the header through a second one, which changes too but keeps its includes.
printf '#pragma once\n\n#include "base/tools/zz_probe.h"\n\n// through\n' > src/base/tools/zz_probe_through.h
printf '#include <gtest/gtest.h>\n\n#include "base/tools/zz_probe_through.h"\n\nTEST(Probe, Leans) { std::unordered_multiset<int> m; EXPECT_EQ(neska::zzProbe(), "x"); }\n' \
    > tests/base/tools/zz_probe_map_test.cpp
git add -A src tests scripts && git commit -qm probe || fail "no commit"
git rev-parse HEAD > scripts/includes-checked

# Nothing changed since: nothing to check.
out=$("$check") || fail "an unchanged tree failed: $out"
grep -q 'ok (nothing to check)' <<<"$out" || fail "an unchanged tree was checked: $out"
passed=$((passed + 1))

# A commit of the marker that is not in the history is passed over; CI writes no marker; a passing
# run on a committed tree names HEAD, with the commit it started from.
probe=$(git rev-parse HEAD)
printf '%s\n%s\n' 0123456789abcdef0123456789abcdef01234567 "$probe" > scripts/includes-checked
git commit -q --allow-empty -m later || fail "no commit"
out=$(CI=true "$check") || fail "CI on an unchanged tree failed: $out"
grep -q 'ok (nothing to check)' <<<"$out" || fail "CI checked an unchanged tree: $out"
grep -q '^0123456789abcdef' scripts/includes-checked || fail "CI wrote the marker: $(cat scripts/includes-checked)"
out=$(env -u CI "$check") || fail "an unchanged tree failed: $out"
[ "$(cat scripts/includes-checked)" = "$(git rev-parse HEAD)"$'\n'"$probe" ] ||
    fail "the marker did not move on to HEAD: $(cat scripts/includes-checked)"
passed=$((passed + 1))

# The header changes its text but keeps its include lines: it and what includes it are checked.
sed -i 's/return "x"/return std::string("x")/' src/base/tools/zz_probe.h
out=$("$check") || fail "a header that keeps its includes failed: $out"
grep -q '^check-includes: 3 files changed' <<<"$out" || fail "not the header and its includers were checked: $out"
passed=$((passed + 1))

# The header moves its function into a header of its own, which it does not include, and keeps
# its include lines: the unchanged test that calls the function through it fails.
printf '#pragma once\n\n#include <string>\n\nnamespace neska {\ninline std::string zzProbe() { return "x"; }\n}  // namespace neska\n' \
    > src/base/tools/zz_probe_moved.h
sed -i '/inline std::string zzProbe/d' src/base/tools/zz_probe.h
out=$("$check") && fail "a file that leaned on a moved declaration passed: $out"
grep -q 'tests/base/tools/zz_probe_map_test.cpp does not compile on its own' <<<"$out" ||
    fail "the file that leaned on the moved declaration was not named: $out"
passed=$((passed + 1))
git checkout -q -- src/base/tools/zz_probe.h && rm src/base/tools/zz_probe_moved.h

# A test header that uses a container it stops including fails alone, though no file includes it.
printf '#pragma once\n\n#include <unordered_set>\n\ninline std::unordered_set<int> zzProbeSet() { return {}; }\n' \
    > tests/base/tools/zz_probe_fixture.h
out=$("$check" tests/base/tools/zz_probe_fixture.h) || fail "a sound test header failed: $out"
sed -i '/#include <unordered_set>/d' tests/base/tools/zz_probe_fixture.h
out=$("$check") && fail "a test header without its include passed: $out"
grep -q 'tests/base/tools/zz_probe_fixture.h does not compile on its own' <<<"$out" ||
    fail "the test header was not named: $out"
passed=$((passed + 1))
rm tests/base/tools/zz_probe_fixture.h

# The header loses its include of <unordered_set>: the test that leaned on it fails, though it is
# unchanged and reaches the header through a changed one.
sed -i '/#include <unordered_set>/d' src/base/tools/zz_probe.h
sed -i 's|// through|// through it|' src/base/tools/zz_probe_through.h
out=$("$check") && fail "a file that leaned on a lost include passed: $out"
grep -q 'tests/base/tools/zz_probe_map_test.cpp does not compile on its own' <<<"$out" ||
    fail "the file that leaned on the lost include was not named: $out"
grep -q 'src/base/tools/zz_probe.h does not compile' <<<"$out" && fail "the header itself was named: $out"
passed=$((passed + 1))

echo "check-includes: $passed passed, 0 failed"
