#!/usr/bin/env bash
# scripts/check-layers passes on the tree, and fails on a copy with an upward include or a
# circle of folders planted in it, a stand-in that includes above the base, a folder or a file
# directly under src/ in no layer, a layer folder gone, or a docs/tree.md whose layer table differs.
set -u
top=$1
check="$top/scripts/check-layers"
fail() { echo "FAIL: $*"; exit 1; }
count=0
pass() { count=$((count + 1)); }

"$check" "$top/src" >/dev/null || fail "the tree itself does not pass"
pass

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fresh() { rm -rf "$work/src" && cp -r "$top/src" "$work/src"; }
plant() {  # copies src/ and appends an include line to one file
    fresh
    printf '#include "%s"\n' "$2" >> "$work/src/$1"
}
# The check fails on the planted copy and names the fault.
expect() {
    local what=$1 text=$2 out
    out=$("$check" "$work/src") && fail "$what passed"
    [ -z "$text" ] || grep -qF -- "$text" <<<"$out" || fail "$what was not named: $out"
    pass
}

plant base/tools/string_tools.cpp base/services/log_service.h
expect "an include from base/tools into base/services" "folders include each other in a circle"

plant base/services/log_service.cpp store/dao_client/admin_log_ldao.h
expect "an upward include from the base into the store" \
    "base/services/log_service.cpp: includes store/dao_client/admin_log_ldao.h (store, above base)"

plant model/dictionary/dic_table.cpp screens/ui_gen/register/register_gen_list_form.h
expect "an include from the model into the screens" "(screens, above model)"

plant ui/simple_form_generator/gen/pages/gen_form_page.cpp app/main/main_page.h
expect "an include from the pages into the window" \
    "ui/simple_form_generator/gen/pages/gen_form_page.cpp: includes app/main/main_page.h (app, above ui)"

plant stand_ins/dbf_server/dbf_table.cpp model/om_api/base_om.h
expect "an include from a stand-in into the model" "(stand_ins includes only base, stand_ins)"

plant model/sheet/sheet_cell.cpp stand_ins/dbf_server/dbf_table.h
expect "an include from the model into a stand-in" "(stand_ins, above model)"

fresh && mkdir -p "$work/src/stray" && echo '// x' > "$work/src/stray/x.cpp"
expect "a folder in no layer" "stray/: in no layer"

# A folder without sources yet needs its layer too.
fresh && mkdir -p "$work/src/stray"
expect "an empty folder in no layer" "stray/: in no layer"

fresh && echo '// x' > "$work/src/stray.cpp"
expect "a file directly under src/" "stray.cpp: a file directly under src/"

fresh && rm -r "$work/src/logic"
expect "a layer folder that is gone" "logic: listed in logic, but there is no such folder"

# The layer table of docs/tree.md beside the copy: as it is it passes, with another folder in a row
# it fails.
fresh && mkdir -p "$work/docs" && cp "$top/docs/tree.md" "$work/docs/tree.md"
"$check" "$work/src" >/dev/null || fail "the copy with its docs/tree.md does not pass"
pass
sed -i 's/^\(| store |.*| \)store |$/\1store, dao |/' "$work/docs/tree.md"
grep -q '^| store |.*| store, dao |$' "$work/docs/tree.md" || fail "the test could not add dao to the store row"
expect "a layer table with dao in the store row" "docs/tree.md: the layer table gives store"

echo "check-layers: $count passed, 0 failed"
