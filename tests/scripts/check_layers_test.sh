#!/usr/bin/env bash
# scripts/check-layers passes on the tree, and fails on a copy with an upward include or a
# circle of folders planted in it.
set -u
top=$1
check="$top/scripts/check-layers"
fail() { echo "FAIL: $*"; exit 1; }

"$check" "$top/src" >/dev/null || fail "the tree itself does not pass"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

plant() {  # copies src/ and appends an include line to one file
    rm -rf "$work/src" && cp -r "$top/src" "$work/src"
    printf '#include "%s"\n' "$2" >> "$work/src/$1"
}

plant tools/string_tools.cpp services/base/log_service.h
out=$("$check" "$work/src") && fail "an include from tools into services/base passed"
grep -q 'folders include each other in a circle' <<<"$out" || fail "the circle was not named: $out"

plant services/base/log_service.cpp dao_client/admin_log_ldao.h
out=$("$check" "$work/src") && fail "an upward include from the base into the store passed"
grep -q 'services/base/log_service.cpp: includes dao_client/admin_log_ldao.h (store, above base)' <<<"$out" ||
    fail "the upward include was not named: $out"

plant dictionary/dic_table.cpp ui_gen/register_gen_list_form.h
"$check" "$work/src" >/dev/null && fail "an include from the model into the screens passed"

plant main/app_start.cpp wiring/app_hooks.h
out=$("$check" "$work/src") && fail "an include from the window into the wiring passed"
grep -q 'main/app_start.cpp: includes wiring/app_hooks.h (wiring, above screens)' <<<"$out" ||
    fail "the upward include into the wiring was not named: $out"

rm -rf "$work/src" && cp -r "$top/src" "$work/src" && mkdir -p "$work/src/stray" && echo '// x' > "$work/src/stray/x.cpp"
out=$("$check" "$work/src") && fail "a folder in no layer passed"

echo "check-layers: 6 passed, 0 failed"
