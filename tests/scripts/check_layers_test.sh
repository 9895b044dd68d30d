#!/usr/bin/env bash
# scripts/check-layers passes on the tree, and fails on a copy with an upward include or a
# circle of folders planted in it, a folder in no layer, a listed folder gone, or a README whose
# layer table differs.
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

plant dictionary/dic_table.cpp ui_gen/register/register_gen_list_form.h
"$check" "$work/src" >/dev/null && fail "an include from the model into the screens passed"

plant main/app_start.cpp wiring/app_hooks.h
out=$("$check" "$work/src") && fail "an include from the window into the wiring passed"
grep -q 'main/app_start.cpp: includes wiring/app_hooks.h (wiring, above screens)' <<<"$out" ||
    fail "the upward include into the wiring was not named: $out"

rm -rf "$work/src" && cp -r "$top/src" "$work/src" && mkdir -p "$work/src/stray" && echo '// x' > "$work/src/stray/x.cpp"
out=$("$check" "$work/src") && fail "a folder in no layer passed"

# A folder without sources yet needs its layer too.
rm -rf "$work/src" && cp -r "$top/src" "$work/src" && mkdir -p "$work/src/stray"
out=$("$check" "$work/src") && fail "an empty folder in no layer passed"
grep -q 'stray/: in no layer' <<<"$out" || fail "the empty folder was not named: $out"

rm -rf "$work/src" && cp -r "$top/src" "$work/src" && rm -r "$work/src/file_sync"
out=$("$check" "$work/src") && fail "a listed folder that is gone passed"
grep -q 'file_sync: listed in services, but there is no such folder' <<<"$out" || fail "the gone folder was not named: $out"

# README's layer table beside the copy: as it is it passes, without a folder of the store it fails.
rm -rf "$work/src" && cp -r "$top/src" "$work/src" && cp "$top/README.md" "$work/README.md"
"$check" "$work/src" >/dev/null || fail "the copy with its README does not pass"
sed -i 's/^\(| store |.*\), dao_extend\(.*\)$/\1\2/' "$work/README.md"
grep -q '^| store |.*dao_extend' "$work/README.md" && fail "the test could not take dao_extend out of README's store row"
out=$("$check" "$work/src") && fail "a README layer table without dao_extend passed"
grep -q 'README.md: the layer table gives store' <<<"$out" || fail "the README row was not named: $out"

echo "check-layers: 10 passed, 0 failed"
