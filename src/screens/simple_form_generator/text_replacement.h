#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/om_api/lookup_code.h"

namespace neska {

// One text replacement as the typing check uses it: the trigger character and the code, what is
// put in its place (the code's memo) and what the pop-up says (the second alpha value, else the code).
// Texts in UTF-16, as the fields count their positions.
struct TextReplacementRule {
    std::u16string trigger;
    std::u16string replacement;
    std::u16string description;
    // The code's local id.
    std::int64_t id = 0;
};

// The rules and the trigger character of the window thread, shared by all its fields. Dropped
// with the session caches at login and logout, so that one folder's replacements never show in
// another; the next check reads them again from the open folder. With no folder open nothing is
// read: there are no rules and the trigger character is ":".
class TextReplacementConfig {
public:
    static TextReplacementConfig& instance();

    // The trigger character: the setting "text_replacement_trigger_char" (default ":") of the
    // open folder, read when not known yet.
    std::u16string triggerChar();
    // A new trigger character (the trigger-character screen saved one). The loaded rules keep
    // the former one until the next load.
    void setTriggerChar(const std::string& trigger);

    // Loads the rules when they are not loaded and the trigger character is not empty, on this
    // thread (a test, a benchmark).
    void ensureLoaded();
    // The same on a worker, so that a folder of thousands of codes never holds up the window:
    // whenLoaded runs on the window thread once the rules are in (at once when they are). A load
    // for a session that ended meanwhile (clear) is dropped. Needs the window's event loop.
    void loadInBackground(std::function<void()> whenLoaded);
    bool isLoading() const { return loading_; }
    // Every code of "TEXT_REPLACEMENT", by code. A failed read leaves the rules read so far, the
    // flag off (the next check tries again) and ":" as trigger character.
    void loadFromDatabase();
    // The rules made from these codes, in their order (what a load does with what it read).
    void setRules(const std::vector<LookupCode>& codes);
    const std::vector<TextReplacementRule>& rules() const { return rules_; }
    bool isLoaded() const { return loaded_; }
    // Forgets rules and trigger character.
    void clear();
    // The rules stay in use until the next load replaces them.
    void markStale() { loaded_ = false; }

    static TextReplacementRule ruleOf(const LookupCode& code, const std::u16string& trigger);

private:
    friend struct TextReplacementLoad;
    std::vector<TextReplacementRule> rules_;
    std::optional<std::u16string> trigger_;
    bool loaded_ = false;
    bool loading_ = false;
    // Counts the clears: a load started before the last one is not taken.
    std::uint64_t session_ = 0;
    std::vector<std::function<void()>> waiting_;
};

// The typing check of one text field: text, caret and keys in; the text to show, the caret, the
// pop-up's state and whether a key was consumed out. The field feeds it and draws what it says;
// with no folder open it finds no trigger.
class TextReplacementEngine {
public:
    struct Edit {
        std::u16string text;
        int caret = 0;
    };
    // The keys the engine tells apart; every other key is `other`, with the text it types.
    enum class Key { other, tab, space, enter, numpadEnter, comma, period, escape };
    struct KeyAnswer {
        // The key is not to be typed.
        bool consumed = false;
        // The text after an accepted replacement.
        std::optional<Edit> edit;
        // The list of text replacements is to open (the special trigger was accepted).
        bool openList = false;
    };

    // enabled false: no check and no pop-up (an obscured text is never rewritten). loadInline
    // false: a check before the rules are in finds nothing (the field loads them in the
    // background and checks again).
    explicit TextReplacementEngine(bool enabled = true, bool loadInline = true);

    void setEnabled(bool enabled);
    bool enabled() const { return enabled_; }

    // The trigger check, after every change of the text or the caret (positions in UTF-16 units).
    void check(const std::u16string& text, int caret);
    // A key pressed in the field while it has the focus (key repeats are not presses).
    KeyAnswer key(Key key, std::u16string_view typed);
    // The pop-up's close icon: the trigger goes, the text stays.
    void cancel();

    // Whether a pop-up shows, and what it says.
    bool popupShown() const;
    bool isSpecial() const { return special_; }
    std::string popupText() const;
    // The offset of the typed trigger's first character; -1 when none.
    int triggerStart() const { return start_; }
    const TextReplacementRule* currentRule() const { return current_ ? &*current_ : nullptr; }

    // The list opens: the trigger goes and no pop-up shows until it closes. Answers the
    // insertion point (where the trigger character and "?" stand).
    int beginList();
    // The list closed with the chosen code's local id (none: no choice). The code is looked up by
    // that id among all codes; a code gone, one without memo, or a text that no longer holds the
    // trigger at the insertion point inserts nothing. The rules are read again either way.
    std::optional<Edit> endList(std::optional<std::int64_t> chosenId, const std::u16string& text, int insertAt);
    bool listOpen() const { return listOpen_; }

    // A blank, a line feed or a tab.
    static bool isWordBoundary(char16_t c);

private:
    void clearTrigger();
    std::optional<Edit> accept(const std::u16string& text) const;

    bool enabled_;
    bool loadInline_;
    std::optional<TextReplacementRule> current_;
    int start_ = -1;
    bool special_ = false;
    bool listOpen_ = false;
    // The text and caret of the last check, which an accept rewrites.
    std::u16string text_;
    int caret_ = 0;
};

}  // namespace neska
