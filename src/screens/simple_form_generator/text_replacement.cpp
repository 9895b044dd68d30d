/*
 * Turns a typed trigger such as ":ad" into its stored text. A cache for each thread holds the
 * rules and trigger character of the open folder, and an engine in each field matches the text
 * before the caret against them. check() records the text and finds a trigger; key() then rewrites
 * that recorded text or asks for the list, and beginList() and endList() bracket the time the list
 * is open. Loads run inline or on a worker, whose result is taken only if no clear() came in
 * between.
 */
#include "screens/simple_form_generator/text_replacement.h"

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"
#include "logic/services/settings_service.h"
#include "screens/simple_form_generator/task.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "store/dao_client/text_replacement_ldao.h"
#include "store/services/sqlite_service.h"

namespace neska {

namespace {

constexpr const char* kTriggerSetting = "text_replacement_trigger_char";
const std::u16string kDefaultTrigger = u":";

std::u16string u16(std::string_view text) { return StringTools::toUtf16(text); }

bool folderOpen() { return SqliteService::isOpen(); }

}  // namespace

// ---- TextReplacementConfig

TextReplacementConfig& TextReplacementConfig::instance() {
    // The window thread's; a worker never types.
    thread_local TextReplacementConfig config;
    return config;
}

std::u16string TextReplacementConfig::triggerChar() {
    // Before a folder is open (the start-up forms) the default stands; the folder's own is read
    // once one is.
    if (!trigger_ && !folderOpen()) return kDefaultTrigger;
    // Unset means not read yet. An empty character is a known answer: it is kept, and it stops
    // both the loads and the check.
    if (!trigger_) {
        const DynValue v = SettingsService::getSettingIsolateSync(kTriggerSetting, DynValue(std::string(":")));
        trigger_ = v.isString() ? u16(v.asString()) : kDefaultTrigger;
    }
    return *trigger_;
}

void TextReplacementConfig::setTriggerChar(const std::string& trigger) { trigger_ = u16(trigger); }

void TextReplacementConfig::ensureLoaded() {
    if (loaded_ || !folderOpen() || triggerChar().empty()) return;
    loadFromDatabase();
}

// With trigger ":" and code "ad" the rule's trigger is ":ad". A code without a memo gets an empty
// replacement, so accepting it just removes the typed trigger.
TextReplacementRule TextReplacementConfig::ruleOf(const LookupCode& code, const std::u16string& trigger) {
    TextReplacementRule rule;
    rule.trigger = trigger + u16(code.code);
    rule.replacement = u16(code.valueComment.value_or(std::string()));
    // An empty second value stays empty here; popupText() then shows the replacement instead.
    rule.description = code.valueAlphas.size() >= 2 ? u16(code.valueAlphas[1]) : u16(code.code);
    rule.id = code.id;
    return rule;
}

void TextReplacementConfig::setRules(const std::vector<LookupCode>& codes) {
    // The character is built into each rule's trigger, which is why a later setTriggerChar() does
    // not reach rules already made.
    const std::u16string trigger = triggerChar();
    rules_.clear();
    rules_.reserve(codes.size());
    for (const LookupCode& code : codes) rules_.push_back(ruleOf(code, trigger));
    // Set for an empty list too, so a folder without replacements is not read again at every
    // check.
    loaded_ = true;
}

void TextReplacementConfig::loadFromDatabase() {
    // No folder, no replacements: nothing to read, and the next load after a login reads them.
    if (!folderOpen()) {
        rules_.clear();
        loaded_ = false;
        return;
    }
    // A field's look never makes the table: a folder without it has no replacement.
    Result<int64_t> table = LookupTableLDAO::getTableIdSync(TextReplacementLDAO::kTableName, false);
    if (table.ok() && table.value() == 0) {
        setRules({});
        return;
    }
    // Every code takes part, however many there are.
    Result<std::vector<LookupCode>> codes =
        table.ok() ? TextReplacementLDAO::getAll(0) : Result<std::vector<LookupCode>>(failure(table.error()));
    // A failed table lookup was carried into this result, so both failures end here.
    if (!codes.ok()) {
        LogService::warning("The text replacements could not be read: " + codes.error());
        loaded_ = false;
        trigger_ = kDefaultTrigger;
        return;
    }
    setRules(codes.value());
}

void TextReplacementConfig::clear() {
    rules_.clear();
    trigger_.reset();
    loaded_ = false;
    // A load may still be running; with the flag down a new session can start its own without
    // waiting for it.
    loading_ = false;
    // Callbacks still queued are dropped without being called.
    waiting_.clear();
    // Makes a load already under way see another number when it returns and leave without touching
    // the new session's state.
    ++session_;
}

// The worker's read and its taking on the window thread.
struct TextReplacementLoad {
    static Task<void> run(std::uint64_t session) {
        // Shared by the job and this coroutine. It stays empty when the job never came to write an
        // answer, for instance because the session could not be rebuilt.
        auto codes = std::make_shared<std::optional<Result<std::vector<LookupCode>>>>();
        std::string failed;
        try {
            // The job only fills the shared slot: instance() is per thread, so on the worker it
            // would give another configuration.
            co_await background([codes] {
                Result<int64_t> table = LookupTableLDAO::getTableIdSync(TextReplacementLDAO::kTableName, false);
                if (!table.ok()) codes->emplace(failure(table.error()));
                else if (table.value() == 0) codes->emplace(std::vector<LookupCode>{});
                else codes->emplace(TextReplacementLDAO::getAll(0));
            });
        } catch (const std::exception& e) {
            // Caught here rather than left to spawn()'s handler, since the loading flag must still
            // fall and the waiting fields must still be called.
            failed = e.what();
        }
        TextReplacementConfig& config = TextReplacementConfig::instance();
        // Comes before any change: after a clear() the flag and the queue may already belong to a
        // newer load.
        if (config.session_ != session) co_return;
        config.loading_ = false;
        if (!failed.empty() || !*codes || !(**codes).ok()) {
            LogService::warning("The text replacements could not be read: " +
                                (failed.empty() && *codes ? (**codes).error() : failed));
            config.loaded_ = false;
            config.trigger_ = kDefaultTrigger;
        } else {
            config.setRules((**codes).value());
        }
        // Taken out first, because a callback may ask for another load and so add to the queue
        // during the loop. They run after a failed load as well.
        std::vector<std::function<void()>> waiting = std::move(config.waiting_);
        config.waiting_.clear();
        for (const auto& then : waiting)
            if (then) then();
    }
};

void TextReplacementConfig::loadInBackground(std::function<void()> whenLoaded) {
    if (loaded_ || !folderOpen() || triggerChar().empty()) {
        if (whenLoaded) whenLoaded();
        return;
    }
    // Queued before the test for a running load, so three fields that ask together cause one read
    // and get three calls.
    if (whenLoaded) waiting_.push_back(std::move(whenLoaded));
    if (loading_) return;
    // Set before the spawn: the task starts at once and may even end inside the call, and its
    // reset of the flag must come last.
    loading_ = true;
    spawn(TextReplacementLoad::run(session_), [](const std::string& text) {
        LogService::warning("The text replacements could not be read: " + text);
    });
}

// ---- TextReplacementEngine

TextReplacementEngine::TextReplacementEngine(bool enabled, bool loadInline)
    : enabled_(enabled), loadInline_(loadInline) {}

// Switching on looks for nothing by itself; a trigger already in the text is found at the next
// check().
void TextReplacementEngine::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!enabled_) clearTrigger();
}

bool TextReplacementEngine::isWordBoundary(char16_t c) { return c == u' ' || c == u'\n' || c == u'\t'; }

void TextReplacementEngine::clearTrigger() {
    current_.reset();
    start_ = -1;
    special_ = false;
}

void TextReplacementEngine::check(const std::u16string& text, int caret) {
    // Kept because key() gets no text of its own and accepts against this copy.
    text_ = text;
    caret_ = caret;
    if (!enabled_) return;
    if (text.empty()) {
        clearTrigger();
        return;
    }
    // Without a folder there is no replacement, nor a list of them to offer.
    if (!folderOpen()) {
        if (current_ || special_) clearTrigger();
        return;
    }
    TextReplacementConfig& config = TextReplacementConfig::instance();
    const std::u16string trigger = config.triggerChar();
    if (trigger.empty()) return;
    if (loadInline_) config.ensureLoaded();
    // Clamped so that the offsets below stay inside the text.
    const int c = std::min(std::max(caret, 0), int(text.size()));
    // The trigger character and "?" at the start or after a boundary: the list of all.
    if (c >= 2 && text.compare(c - 2, 2, trigger + u"?") == 0 && (c == 2 || isWordBoundary(text[c - 3]))) {
        current_.reset();
        special_ = true;
        start_ = c - 2;
        return;
    }
    for (const TextReplacementRule& rule : config.rules()) {
        const int n = int(rule.trigger.size());
        // Also keeps c - n from going below 0.
        if (n == 0 || c < n) continue;
        // The last character first: most rules fail there.
        if (text[c - 1] != rule.trigger[n - 1] || text.compare(c - n, n, rule.trigger) != 0) continue;
        if (c != n && !isWordBoundary(text[c - n - 1])) continue;
        // A copy, so the offered rule outlives a reload of the list. The first match in list order
        // wins.
        current_ = rule;
        // In "x :ad" with the caret at 5 and n = 3, the blank at 1 is the boundary and the start
        // is 2.
        start_ = c - n;
        special_ = false;
        return;
    }
    // The caret left the trigger or the text changed, so the pop-up goes.
    if (current_ || special_) clearTrigger();
}

bool TextReplacementEngine::popupShown() const {
    return enabled_ && !listOpen_ && (current_.has_value() || special_);
}

std::string TextReplacementEngine::popupText() const {
    if (special_) return TS::l("2882^Text replacements...");
    if (!current_) return "";
    const std::u16string& shown = current_->description.empty() ? current_->replacement : current_->description;
    return StringTools::fromUtf16(shown);
}

void TextReplacementEngine::cancel() { clearTrigger(); }

// Checks again that the trigger stands at its start. "x :ad" with replacement "address" gives "x
// address" and caret 9, right behind the inserted text even when more follows.
std::optional<TextReplacementEngine::Edit> TextReplacementEngine::accept(const std::u16string& text) const {
    if (!current_ || start_ < 0) return std::nullopt;
    const int n = int(current_->trigger.size());
    if (start_ + n > int(text.size()) || text.compare(start_, n, current_->trigger) != 0) return std::nullopt;
    Edit edit;
    edit.text = text.substr(0, start_) + current_->replacement + text.substr(start_ + n);
    edit.caret = start_ + int(current_->replacement.size());
    return edit;
}

TextReplacementEngine::KeyAnswer TextReplacementEngine::key(Key key, std::u16string_view typed) {
    KeyAnswer answer;
    if (!popupShown()) return answer;
    const bool accepts = key == Key::tab || key == Key::space || key == Key::enter || key == Key::numpadEnter ||
                         key == Key::comma || key == Key::period;
    if (accepts) {
        // The key is swallowed even if accept() then finds nothing to replace.
        answer.consumed = true;
        if (special_) {
            // The trigger is left in place here, since beginList() still needs its start.
            answer.openList = true;
            return answer;
        }
        answer.edit = accept(text_);
        clearTrigger();
        // The new text becomes the recorded one, and a replacement that itself ends in a trigger
        // is offered next.
        if (answer.edit) check(answer.edit->text, answer.edit->caret);
        return answer;
    }
    if (key == Key::escape) {
        clearTrigger();
        answer.consumed = true;
        return answer;
    }
    // A letter or a digit closes the pop-up and is typed as usual: the check that follows the
    // typing may find a longer code (":ad" then "r" gives ":adr").
    if (typed.size() == 1) {
        const char16_t ch = typed[0];
        const bool alnum = (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z') || (ch >= u'0' && ch <= u'9');
        if (alnum) clearTrigger();
    }
    return answer;
}

int TextReplacementEngine::beginList() {
    // Read before clearTrigger() sets it to -1.
    const int at = start_;
    clearTrigger();
    listOpen_ = true;
    return at;
}

std::optional<TextReplacementEngine::Edit> TextReplacementEngine::endList(std::optional<std::int64_t> chosenId,
                                                                        const std::u16string& text, int insertAt) {
    listOpen_ = false;
    TextReplacementConfig& config = TextReplacementConfig::instance();
    std::optional<Edit> edit;
    if (chosenId && *chosenId > 0) {
        // The chosen code by its id alone: one that went, or one of another table, is none.
        std::optional<LookupCode> chosen;
        Result<std::optional<LookupCode>> found = LookupCodeLDAO::getSync(*chosenId);
        Result<int64_t> table = LookupTableLDAO::getTableIdSync(TextReplacementLDAO::kTableName, false);
        if (!found.ok() || !table.ok())
            LogService::warning("The chosen text replacement could not be read: " +
                                (found.ok() ? table.error() : found.error()));
        else if (found.value() && !found.value()->deleted && table.value() != 0 &&
                 found.value()->lookupTableId == table.value())
            chosen = std::move(found.value());
        const std::u16string special = config.triggerChar() + u"?";
        // The text may have changed while the list was open; the two units are replaced only if
        // they still stand there.
        const bool triggerStands = insertAt >= 0 && insertAt + 2 <= int(text.size()) &&
                                   text.compare(insertAt, 2, special) == 0;
        if (chosen && triggerStands) {
            const std::u16string r = u16(chosen->valueComment.value_or(std::string()));
            // "a :?" with insertion point 2 and memo "abc" becomes "a abc" with caret 5. An empty
            // memo leaves the typed trigger as it is.
            if (!r.empty()) edit = Edit{text.substr(0, insertAt) + r + text.substr(insertAt + 2), insertAt + int(r.size())};
        }
    }
    // A code made or changed in the list is usable at once: read again now, or (for a field that
    // loads in the background) as soon as the field's new load is in.
    if (loadInline_) config.loadFromDatabase();
    else config.markStale();
    // After the reload, so that a field loading inline matches against the fresh rules. Without an
    // edit there is no check, and the pop-up stays closed until the next one.
    if (edit) check(edit->text, edit->caret);
    return edit;
}

}  // namespace neska
