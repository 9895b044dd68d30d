#!/usr/bin/env bash
# scripts/check-coawait passes on the tree, finds each coroutine fault planted in a copy (at its
# line), and lets sound code pass: capturing plain lambdas, coroutines taking values, references of
# functions that are no coroutines, and co_await in comments, strings and macros.
set -u
top=$1
check="$top/scripts/check-coawait"
fail() { echo "FAIL: $*"; exit 1; }
passed=0

out=$(cd "$top" && "$check") || fail "the tree itself does not pass: $out"
# It sees the tree's coroutines, so that the clean answer means something.
list=$("$check" --list "$top/src") || fail "the tree's src/ does not pass"
grep -q 'screens/simple_form_generator/task.cpp:[0-9]*: coroutine runFlow' <<<"$list" || fail "runFlow was not seen as a coroutine: $list"
passed=$((passed + 1))

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
target=src/screens/simple_form_generator/page_host.cpp

# Appends a snippet to a copy of the tree's flow code; the line marked "// <-" is where the fault
# must be named.
plant() {
    rm -rf "$work/src" && mkdir -p "$work/src/screens" && cp -r "$top/src/screens/simple_form_generator" "$work/src/screens/"
    printf '%s\n' "$1" >> "$work/$target"
    line=$(grep -n '// <-' "$work/$target" | cut -d: -f1)
}

expect_fault() {  # snippet, text the message must hold
    plant "$1"
    out=$(cd "$work" && "$check" src) && fail "passed with: $1"
    grep -qF "$target:$line: $2" <<<"$out" || fail "not named at line $line ($2): $out"
    [ "$(grep -c "^  $target:" <<<"$out")" -eq 1 ] || fail "more than the one fault named: $out"
    passed=$((passed + 1))
}

expect_fault 'namespace neska {
Task<void> byConstRef(const std::string& text) {  // <-
    co_await background([] {});
}
}' "the coroutine byConstRef takes 'const std::string& text' by reference"

expect_fault 'namespace neska {
struct Planted {
    template <typename Row>
    Task<int> member(int first,
                     std::vector<std::pair<int, Row>>&& rows,  // <-
                     int last = pick(1, 2)) const
    {
        co_return first;
    }
};
}' "the coroutine member takes 'std::vector<std::pair<int, Row>>&& rows' by reference"

expect_fault 'namespace neska {
Task<void> Planted::operator()(std::string& name) const {  // <-
    co_await run(name);
}
}' "the coroutine operator() takes 'std::string& name' by reference"

expect_fault 'namespace neska {
void planted(PageRef page) {
    spawn([page](int n) -> Task<void> {  // <-
        co_await page.popup(PopupRequest{"a, b", "}", {}});
    }(1), {});
}
}' "a coroutine lambda captures [page]"

expect_fault 'namespace neska {
void planted(QObject* a) {
    QObject::connect(a, &QObject::destroyed, [a]() {
        spawn([&]() -> Task<void> { co_return; }(), {});  // <-
    });
}
}' "a coroutine lambda captures [&]"

expect_fault 'namespace neska {
auto planted = [](auto&... values) -> Task<void> { co_await gather(values...); };  // <-
}' "a coroutine lambda takes 'auto&... values' by reference"

expect_fault 'namespace neska {
Task<std::string> Screen::title(GenRequest request) {
    co_await background([] {});
    co_return tableName;  // <-
}
}' "the coroutine Screen::title co_returns 'tableName', which outlives it"

expect_fault 'namespace neska {
Task<std::string> lastErrorOf(std::shared_ptr<Screen> screen) {
    co_await screen->refresh();
    co_return screen->lastError;  // <-
}
}' "the coroutine lastErrorOf co_returns 'screen->lastError', which outlives it"

expect_fault 'namespace neska {
Task<std::vector<int>> cached(int key) {
    std::vector<int>& rows = cache()[key];
    co_return rows;  // <-
}
}' "the coroutine cached co_returns 'rows', which outlives it"

# Sound code, all in one copy: nothing is named.
plant "$(cat <<'EOF'
namespace neska {
#define AWAIT_IN_A_MACRO(x) [&] { co_await x; }
// Task<void> inComment(int& x) { co_await x; }  [&]() -> Task<void> { co_await x; }
/* Task<void> inBlock(int& x) {
       co_await x; } */
const char* inString = "Task<void> f(int& x) { co_await x; } [&] { co_return; }";
const char* inRaw = R"x(Task<void> g(int& y) { co_await y; } )" )x";
const char quote = '"'; const int big = 1'000'000; const char brace = '{';
Task<void> byValue(std::string text, std::function<void(const std::string&)> done, int (*pick)(int&)) {
    co_await background([text, done] { done(text); });
}
void noCoroutine(const std::string& a, int&& b, std::vector<int>& v) {
    auto plain = [&a, this](int& c) { return a.size() + c; };
    auto [p, q] = pairOf(v); auto& [r, s] = v2; v[0] = b;
}
struct Awaitable {
    auto operator co_await() const& { return Awaiter{}; }
};
Task<void> withInnerLambda(PageRef page) {
    auto count = [this, &page] { return 1; };
    co_await page.runInBackground([page] { work(); });
    if (!page.mounted()) co_return;
}
Task<std::string> returnsOwnValues(std::string text, GenRequest request) {
    std::string local = text + "!";
    Result found{};
    auto [a, b] = pairOf(text);
    if (a) co_return local;
    if (b) co_return found.value;
    if (text.empty()) co_return text;
    if (request.isSelect) co_return std::string(tableName);
    if (local.empty()) co_return std::move(member_);
    co_return {};
}
Planted::Planted(QWidget& parent) : QWidget(&parent), first_{1}, last_(2) {
    spawn([](int v) -> Task<void> { co_return; }(3), {});
}
}
EOF
)"
out=$(cd "$work" && "$check" src) || fail "sound code was named: $out"
passed=$((passed + 1))

echo "check-coawait: $passed passed, 0 failed"
