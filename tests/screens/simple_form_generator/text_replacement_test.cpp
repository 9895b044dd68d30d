#include "screens/simple_form_generator/text_replacement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/services/cache_service.h"
#include "base/tools/string_tools.h"
#include "store/dao_client/text_replacement_ldao.h"
#include "support/folder_test.h"

namespace neska::text_replacement_test {
namespace {

using Engine = TextReplacementEngine;
using Key = TextReplacementEngine::Key;

std::u16string u(const std::string& s) { return StringTools::toUtf16(s); }
std::string s8(const std::u16string& s) { return StringTools::fromUtf16(s); }

// Shortcuts stored in a real folder: adr, ad, "a :adr" (a code that ends with the trigger and
// another code), sig without memo, and tva with its description.
class TextReplacementTest : public test::FolderTest {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        TextReplacementConfig::instance().clear();
        ASSERT_EQ(TextReplacementLDAO::save(0, "adr", "", "Rue de la Station 12"), "");
        ASSERT_EQ(TextReplacementLDAO::save(0, "ad", "", "Avenue"), "");
        ASSERT_EQ(TextReplacementLDAO::save(0, "a :adr", "", "FIRST"), "");
        ASSERT_EQ(TextReplacementLDAO::save(0, "tva", "VAT number", "BE0123456789"), "");
        ASSERT_EQ(TextReplacementLDAO::save(0, "sig", "", ""), "");
    }
    void TearDown() override {
        TextReplacementConfig::instance().clear();
        FolderTest::TearDown();
    }

    std::int64_t idOf(const std::string& code) {
        auto found = TextReplacementLDAO::get(code);
        EXPECT_TRUE(found.ok());
        return found.ok() && found.value() ? found.value()->id : 0;
    }

    // Types text at the end, as an editor reports it.
    static void typeAtEnd(Engine& e, const std::string& text) { e.check(u(text), int(u(text).size())); }
};

TEST_F(TextReplacementTest, TriggerBoundariesAndPopupTexts) {
    struct Case {
        std::string text;
        int caret;  // -1: the end
        bool shown;
        std::string popup;
        int start;
    };
    const std::vector<Case> cases = {
        {":adr", -1, true, "Rue de la Station 12", 0},
        {"hello :adr", -1, true, "Rue de la Station 12", 6},
        {"line\n:adr", -1, true, "Rue de la Station 12", 5},
        {"x\t:adr", -1, true, "Rue de la Station 12", 2},
        {"x:adr", -1, false, "", -1},       // glued to a letter
        {":adr and more", 4, true, "Rue de la Station 12", 0},  // the caret decides, not the end
        {":adr ", -1, false, "", -1},
        {":tva", -1, true, "VAT number", 0},  // the description wins over the text
        {":ad", -1, true, "Avenue", 0},
        {"a :adr", -1, true, "Rue de la Station 12", 2},
        {":a :adr", -1, true, "FIRST", 0},  // two codes match: the first by code wins
        {":?", -1, true, "Text replacements...", 0},
        {"note :?", -1, true, "Text replacements...", 5},
        {"x:?", -1, false, "", -1},
        {"", -1, false, "", -1},
    };
    for (const Case& c : cases) {
        Engine e;
        const std::u16string text = u(c.text);
        e.check(text, c.caret < 0 ? int(text.size()) : c.caret);
        EXPECT_EQ(e.popupShown(), c.shown) << c.text;
        EXPECT_EQ(e.popupText(), c.popup) << c.text;
        EXPECT_EQ(e.triggerStart(), c.start) << c.text;
    }
    // Every code took part: the rules are loaded from the folder, five of them.
    EXPECT_EQ(TextReplacementConfig::instance().rules().size(), 5u);
}

TEST_F(TextReplacementTest, AcceptKeysReplaceAndRejectKeysNeverLoseALetter) {
    for (Key key : {Key::tab, Key::space, Key::enter, Key::numpadEnter, Key::comma, Key::period}) {
        Engine e;
        typeAtEnd(e, "see :adr");
        const Engine::KeyAnswer a = e.key(key, u"");
        EXPECT_TRUE(a.consumed);
        ASSERT_TRUE(a.edit.has_value());
        EXPECT_EQ(s8(a.edit->text), "see Rue de la Station 12");
        EXPECT_EQ(a.edit->caret, 24);
        EXPECT_FALSE(e.popupShown());
    }
    {
        // Escape closes without typing anything.
        Engine e;
        typeAtEnd(e, ":adr");
        const Engine::KeyAnswer a = e.key(Key::escape, u"");
        EXPECT_TRUE(a.consumed);
        EXPECT_FALSE(a.edit.has_value());
        EXPECT_FALSE(e.popupShown());
    }
    {
        // ":ad" then "r": the r is typed, and the check that follows finds the longer code.
        Engine e;
        typeAtEnd(e, ":ad");
        ASSERT_EQ(e.popupText(), "Avenue");
        const Engine::KeyAnswer a = e.key(Key::other, u"r");
        EXPECT_FALSE(a.consumed);
        EXPECT_FALSE(e.popupShown());
        typeAtEnd(e, ":adr");
        EXPECT_EQ(e.popupText(), "Rue de la Station 12");
        const Engine::KeyAnswer accept = e.key(Key::space, u" ");
        ASSERT_TRUE(accept.edit.has_value());
        EXPECT_EQ(s8(accept.edit->text), "Rue de la Station 12");
    }
    {
        // Another character is typed too; the check after it finds nothing.
        Engine e;
        typeAtEnd(e, ":adr");
        EXPECT_FALSE(e.key(Key::other, u"-").consumed);
        typeAtEnd(e, ":adr-");
        EXPECT_FALSE(e.popupShown());
    }
    {
        // A code without memo: accepting removes the typed trigger.
        Engine e;
        typeAtEnd(e, "Best regards :sig");
        const Engine::KeyAnswer a = e.key(Key::enter, u"\r");
        ASSERT_TRUE(a.edit.has_value());
        EXPECT_EQ(s8(a.edit->text), "Best regards ");
    }
    {
        // No pop-up: nothing is taken.
        Engine e;
        typeAtEnd(e, "plain");
        EXPECT_FALSE(e.key(Key::space, u" ").consumed);
    }
}

TEST_F(TextReplacementTest, EmptiedTextCloseIconAndObscuredField) {
    Engine e;
    typeAtEnd(e, ":adr");
    ASSERT_TRUE(e.popupShown());
    e.check(u"", 0);
    EXPECT_FALSE(e.popupShown());
    EXPECT_EQ(e.triggerStart(), -1);

    typeAtEnd(e, ":adr");
    e.cancel();
    EXPECT_FALSE(e.popupShown());

    // A password is never rewritten: no pop-up, no key taken.
    Engine hidden(false);
    typeAtEnd(hidden, ":adr");
    EXPECT_FALSE(hidden.popupShown());
    EXPECT_FALSE(hidden.key(Key::space, u" ").consumed);
}

TEST_F(TextReplacementTest, TheListInsertsTheCodeChosenByItsIdOnly) {
    const std::int64_t tva = idOf("tva");
    {
        Engine e;
        typeAtEnd(e, "VAT :?");
        const Engine::KeyAnswer a = e.key(Key::space, u" ");
        EXPECT_TRUE(a.consumed);
        EXPECT_TRUE(a.openList);
        const int at = e.beginList();
        EXPECT_EQ(at, 4);
        EXPECT_FALSE(e.popupShown());
        const auto edit = e.endList(tva, u"VAT :?", at);
        ASSERT_TRUE(edit.has_value());
        EXPECT_EQ(s8(edit->text), "VAT BE0123456789");
        EXPECT_EQ(edit->caret, 16);
    }
    {
        // No choice, a code that went (deleted meanwhile), a code without memo: nothing inserted,
        // and never the first code's text.
        const std::int64_t gone = idOf("ad");
        ASSERT_EQ(TextReplacementLDAO::delete_(gone), "");
        for (std::optional<std::int64_t> chosen : {std::optional<std::int64_t>{}, std::optional<std::int64_t>{gone},
                                                   std::optional<std::int64_t>{idOf("sig")},
                                                   std::optional<std::int64_t>{987654}}) {
            Engine e;
            typeAtEnd(e, ":?");
            const int at = e.beginList();
            EXPECT_FALSE(e.endList(chosen, u":?", at).has_value());
            EXPECT_FALSE(e.listOpen());
        }
    }
    {
        // A code made while the list was open is usable at once: the rules are read again.
        Engine e;
        typeAtEnd(e, ":?");
        const int at = e.beginList();
        ASSERT_EQ(TextReplacementLDAO::save(0, "new", "", "Fresh"), "");
        e.endList(std::nullopt, u":?", at);
        typeAtEnd(e, ":new");
        EXPECT_EQ(e.popupText(), "Fresh");
    }
}

TEST_F(TextReplacementTest, TriggerCharacterComesFromTheFolderAndGoesWithTheCaches) {
    setSetting("text_replacement_trigger_char", DynValue(std::string("#")));
    TextReplacementConfig::instance().clear();
    Engine e;
    typeAtEnd(e, ":adr");
    EXPECT_FALSE(e.popupShown());
    typeAtEnd(e, "#adr");
    EXPECT_TRUE(e.popupShown());
    // The session's caches are dropped at login and logout: the rules go with them.
    ASSERT_FALSE(TextReplacementConfig::instance().rules().empty());
    CacheService::clear();
    EXPECT_TRUE(TextReplacementConfig::instance().rules().empty());
    EXPECT_FALSE(TextReplacementConfig::instance().isLoaded());
}

// With the folder closed (the start-up forms) nothing is read: no trigger, no list offered, the
// default trigger character kept unread; once a folder is open again its replacements work.
TEST_F(TextReplacementTest, NothingIsReadWhileNoFolderIsOpen) {
    TextReplacementConfig& config = TextReplacementConfig::instance();
    SqliteService::close();
    const size_t logged = logText().size();
    ::testing::internal::CaptureStderr();
    Engine e;
    Engine background(true, false);
    typeAtEnd(e, ":adr");
    const bool adrShown = e.popupShown();
    typeAtEnd(e, "x :?");
    const bool listOffered = e.popupShown();
    typeAtEnd(background, ":adr");
    bool answered = false;
    config.loadInBackground([&answered] { answered = true; });
    config.ensureLoaded();
    config.loadFromDatabase();
    const std::u16string trigger = config.triggerChar();
    const std::string terminal = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(adrShown);
    EXPECT_FALSE(listOffered);
    EXPECT_TRUE(answered);
    EXPECT_FALSE(config.isLoading());
    EXPECT_FALSE(config.isLoaded());
    EXPECT_TRUE(config.rules().empty());
    EXPECT_EQ(trigger, u":");
    EXPECT_EQ(terminal, "");
    EXPECT_EQ(logText().substr(logged), "");

    ASSERT_TRUE(SqliteService::open("acme")) << SqliteService::lastError;
    typeAtEnd(e, ":adr");
    EXPECT_TRUE(e.popupShown());
    EXPECT_EQ(e.popupText(), "Rue de la Station 12");
}

}  // namespace
}  // namespace neska::text_replacement_test
