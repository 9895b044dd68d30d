// The document heads answer alike on both engines: saving and reading a head by each of its
// keys, the numbering, the same-key test of an undelete, the heads to send, the dates, the
// links, the selection tick and the removals, and a head saved inside a unit of work.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/services/cache_service.h"
#include "base/services/session_service.h"
#include "base/tools/date_time.h"
#include "base/tools/dyn_value.h"
#include "base/tools/record_id.h"
#include "base/tools/result.h"
#include "logic/services/count.h"
#include "logic/services/settings_service.h"
#include "model/dictionary/tables/dic_doc.h"
#include "model/om_api/doc.h"
#include "model/om_api/journal.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/unit_of_work.h"
#include "store/objectdb_dao/doc_idao.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

class DocHeadStoreTest : public test::FolderTest {
protected:
    static Doc head(const std::string& journalId, int64_t number, bool deleted = false,
                    std::optional<DateTime> date = DateTime::local(2025, 3, 4, 10, 0)) {
        Doc doc = must(DocLDAO::create());
        doc.journalId = journalId;
        doc.journalType = "CI";
        doc.number = number;
        doc.deleted = deleted;
        doc.date = date;
        EXPECT_EQ(DocLDAO::justSaveSync(doc), "") << journalId << " " << number;
        return doc;
    }
    static void journal(const std::string& journalId, int64_t nextNumber) {
        Journal j = must(JournalLDAO::create());
        j.journalId = journalId;
        j.type = "CI";
        j.number = nextNumber;
        ASSERT_EQ(JournalLDAO::justSaveSync(j), "");
    }
    static std::optional<int64_t> idOf(const Result<std::optional<Doc>>& found) {
        EXPECT_TRUE(found.ok()) << found.error();
        if (!found.ok() || !found.value()) return std::nullopt;
        return found.value()->id;
    }
};

TEST_F(DocHeadStoreTest, AHeadIsReadBackByItsIdKeyJournalAndNumberAndServerId) {
    Doc live = head("VF", 7);
    ASSERT_FALSE(isNewRecordId(live.id));
    const int64_t firstId = live.id;
    live.externalIntId = 501;
    live.thirdPartyName = "Firm";
    ASSERT_EQ(DocLDAO::justSaveSync(live), "");
    EXPECT_EQ(live.id, firstId);  // saved again: replaced, not added
    Doc gone = head("VF", 8, true);
    gone.externalIntId = 502;
    ASSERT_EQ(DocLDAO::justSaveSync(gone), "");
    EXPECT_EQ(must(DocLDAO::countAll()), 2);

    const struct {
        const char* what;
        Result<std::optional<Doc>> found;
        std::optional<int64_t> id;
    } cases[] = {
        {"id", DocLDAO::getSync(live.id), live.id},
        {"id of a deleted head", DocLDAO::getSync(gone.id), gone.id},
        {"unknown id", DocLDAO::getSync(gone.id + 100), std::nullopt},
        {"key", DocLDAO::getByDocIdSync(live.docId), live.id},
        {"key of a deleted head", DocLDAO::getByDocIdSync(gone.docId), std::nullopt},
        {"journal and number", DocLDAO::getByJournalIdNumberSync("VF", 7), live.id},
        {"journal and number of a deleted head", DocLDAO::getByJournalIdNumberSync("VF", 8), std::nullopt},
        {"journal case", DocLDAO::getByJournalIdNumberSync("vf", 7), std::nullopt},
        {"server id", DocLDAO::getByExternalIdSync(501), live.id},
        {"server id of a deleted head", DocLDAO::getByExternalIdSync(502), gone.id},
        {"first of the journal", DocLDAO::getFirstInJournalId("VF"), live.id},
        {"first of an empty journal", DocLDAO::getFirstInJournalId("VK"), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(idOf(c.found), c.id) << c.what;
    const std::optional<Doc> back = must(DocLDAO::getSync(live.id));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->thirdPartyName, "Firm");
    EXPECT_EQ(back->date, live.date);
    EXPECT_EQ(back->timeCreation, live.date);  // the save copies the date
}

// A number once given is never given again: the deleted highest head counts, on both engines.
TEST_F(DocHeadStoreTest, TheNumberAfterADeletedHighestHeadIsTheNextOne) {
    const struct {
        const char* what;
        std::vector<std::pair<int64_t, bool>> heads;  // number, deleted
        int64_t journalNext;
        int64_t lastLive, given;
    } cases[] = {
        {"no head", {}, 1, 0, 1},
        {"a live head", {{4, false}}, 1, 4, 5},
        {"the highest deleted", {{4, false}, {9, true}}, 1, 4, 10},
        {"only deleted heads", {{3, true}}, 1, 0, 4},
        {"the journal's next number above", {{4, false}, {9, true}}, 20, 4, 20},
    };
    int journals = 0;
    for (const auto& c : cases) {
        const std::string journalId = "J" + std::to_string(++journals);
        journal(journalId, c.journalNext);
        for (const auto& [number, deleted] : c.heads) head(journalId, number, deleted);
        head("OTHER", 100);  // another journal's number counts for none
        EXPECT_EQ(must(DocLDAO::getLastNumber(journalId)), c.lastLive) << c.what;
        Doc fresh = must(DocLDAO::create());
        fresh.journalId = journalId;
        fresh.date = DateTime::local(2025, 3, 5);
        ASSERT_EQ(DocLDAO::setNumberAndJustSaveSync(fresh), "") << c.what;
        EXPECT_EQ(fresh.number, c.given) << c.what;
        EXPECT_EQ(idOf(DocLDAO::getByJournalIdNumberSync(journalId, c.given)), fresh.id) << c.what;
    }
}

// The same-key test of an undelete: the key first, then the journal and number, never number 0.
TEST_F(DocHeadStoreTest, TwoUnnumberedHeadsOfAJournalAreNoSameKeyOfEachOther) {
    const Doc draftA = head("VF", 0, true);
    const Doc draftB = head("VF", 0);
    const Doc numbered = head("VF", 5);
    Doc twin = head("VF", 5, true);
    Doc keyTwin = head("VK", 1, true);
    keyTwin.docId = numbered.docId;
    ASSERT_EQ(DocLDAO::justSaveSync(keyTwin), "");
    Doc otherJournal = head("VK", 5, true);
    Doc fresh = must(DocLDAO::create());  // never stored
    fresh.journalId = "VF";
    fresh.number = 5;
    const struct {
        const char* what;
        const Doc& doc;
        std::optional<int64_t> same;
    } cases[] = {
        {"an unnumbered head beside a live unnumbered one", draftA, std::nullopt},
        {"the live unnumbered head itself", draftB, std::nullopt},
        {"a numbered head alone with its number", numbered, std::nullopt},
        {"a deleted twin of a live number", twin, numbered.id},
        {"a deleted twin of a live key", keyTwin, numbered.id},
        {"the same number in another journal", otherJournal, std::nullopt},
        {"a head never stored", fresh, numbered.id},
    };
    for (const auto& c : cases) EXPECT_EQ(idOf(DocLDAO::getSameKeyObject(c.doc)), c.same) << c.what;
}

// Only the heads neither deleted nor being edited are counted and listed to send.
TEST_F(DocHeadStoreTest, TheHeadsToSendAreNeitherDeletedNorBeingEdited) {
    const struct {
        const char* what;
        bool flagged, editing, deleted, sent;
    } cases[] = {
        {"marked", true, false, false, true},
        {"marked, being edited", true, true, false, false},
        {"marked, deleted", true, false, true, false},
        {"marked, deleted and being edited", true, true, true, false},
        {"not marked", false, false, false, false},
    };
    std::vector<int64_t> expected;
    int64_t number = 0;
    for (const auto& c : cases) {
        Doc d = head("VF", ++number, c.deleted);
        d.isToSynchronize = c.flagged;
        d.isEditing = c.editing;
        ASSERT_EQ(DocLDAO::justSaveSync(d), "") << c.what;
        if (c.sent) expected.push_back(d.id);
    }
    EXPECT_EQ(must(DocLDAO::countToSynchronize()), static_cast<int64_t>(expected.size()));
    EXPECT_EQ(must(DocLDAO::countUnsync()), static_cast<int64_t>(expected.size()));
    std::vector<int64_t> sent;
    for (const Doc& d : must(DocLDAO::getToSynchronize())) sent.push_back(d.id);
    EXPECT_EQ(sent, expected);
}

TEST_F(DocHeadStoreTest, TheDatesOfTheDocumentsLeaveOutDeletedAndUndatedHeads) {
    EXPECT_EQ(must(DocLDAO::getFirstDateOfDocuments()), std::nullopt);
    EXPECT_EQ(must(DocLDAO::getLastDateOfDocuments()), std::nullopt);
    head("VF", 1, false, std::nullopt);
    head("VF", 2, true, DateTime::local(2021, 1, 1));
    head("VF", 3, true, DateTime::local(2030, 1, 1));
    head("VF", 4, false, DateTime::local(1999, 12, 31));  // before 2000: not a first date
    head("VF", 5, false, DateTime::local(2023, 5, 6, 7, 8));
    head("VF", 6, false, DateTime::local(2024, 2, 3));
    EXPECT_EQ(must(DocLDAO::getFirstDateOfDocuments()), std::optional<DateTime>(DateTime::local(2023, 5, 6, 7, 8)));
    EXPECT_EQ(must(DocLDAO::getLastDateOfDocuments()), std::optional<DateTime>(DateTime::local(2024, 2, 3)));
}

TEST_F(DocHeadStoreTest, TheLinkedHeadsHoldThePairAndAreNotDeleted) {
    Doc order = head("CO", 3);
    order.journalType = "CO";
    ASSERT_EQ(DocLDAO::justSaveSync(order), "");
    Doc delivery = head("CD", 1);
    delivery.journalId2 = "CO";
    delivery.number2 = 3;
    ASSERT_EQ(DocLDAO::justSaveSync(delivery), "");
    Doc gone = head("CD", 2, true);
    gone.journalId2 = "CO";
    gone.number2 = 3;
    ASSERT_EQ(DocLDAO::justSaveSync(gone), "");
    Doc elsewhere = head("CD", 4);
    elsewhere.journalId2 = "CO";
    elsewhere.number2 = 30;
    ASSERT_EQ(DocLDAO::justSaveSync(elsewhere), "");
    std::vector<int64_t> ids;
    for (const Doc& d : must(DocLDAO::getByJournalId2Number2("CO", 3))) ids.push_back(d.id);
    EXPECT_EQ(ids, std::vector<int64_t>{delivery.id});
    // Whether the order has any: the links alone answer (its rows are not read).
    EXPECT_EQ(must(DocLDAO::getLinkedDocuments(order, true)), std::vector<int64_t>{delivery.id});
    EXPECT_EQ(must(DocLDAO::getByJournalId2Number2("CO", 30)).size(), 1u);
    EXPECT_TRUE(must(DocLDAO::getByJournalId2Number2("CO", 4)).empty());
}

TEST_F(DocHeadStoreTest, TheSelectionTickIsWrittenAloneAndTheRemovalsAreForGood) {
    Doc a = head("VF", 1);
    Doc b = head("VF", 2);
    Doc c = head("VF", 3);
    a.thirdPartyName = "not stored";
    ASSERT_EQ(DocLDAO::setSelectedSync(a.id, true), "");
    ASSERT_EQ(DocLDAO::setSelectedAllSync({b.id, c.id, c.id + 100}, true), "");
    for (const Doc* d : {&a, &b, &c}) {
        const std::optional<Doc> stored = must(DocLDAO::getSync(d->id));
        ASSERT_TRUE(stored);
        EXPECT_TRUE(stored->isSelected) << d->number;
        EXPECT_EQ(stored->thirdPartyName, "") << d->number;
        EXPECT_FALSE(stored->isToSynchronize) << d->number;
    }
    ASSERT_EQ(DocLDAO::setSelectedAllSync({a.id}, false), "");
    EXPECT_FALSE(must(DocLDAO::getSync(a.id))->isSelected);

    ASSERT_EQ(DocLDAO::justDeleteSync(b), "");
    EXPECT_EQ(must(DocLDAO::getSync(b.id)), std::nullopt);
    EXPECT_EQ(must(DocLDAO::countAll()), 2);
    ASSERT_EQ(DocLDAO::deleteAllSync(), "");
    EXPECT_EQ(must(DocLDAO::countAll()), 0);
    EXPECT_EQ(idOf(DocLDAO::getByJournalIdNumberSync("VF", 1)), std::nullopt);
}

// A head saved inside a unit of work is stored with it, or not at all; the unit's reads see it.
TEST_F(DocHeadStoreTest, AHeadSaveJoinsTheOpenUnitOfWork) {
    for (const bool refuse : {false, true}) {
        Doc doc = must(DocLDAO::create());
        doc.journalId = refuse ? "RB" : "OK";
        doc.number = 1;
        std::optional<int64_t> seenInside;
        const std::string error = UnitOfWork::run([&]() -> std::string {
            if (std::string e = DocLDAO::justSaveSync(doc); !e.empty()) return e;
            seenInside = idOf(DocLDAO::getByDocIdSync(doc.docId));
            return refuse ? "refused" : "";
        });
        EXPECT_EQ(error, refuse ? "refused" : "");
        EXPECT_TRUE(seenInside.has_value()) << refuse;
        const std::optional<int64_t> after = idOf(DocLDAO::getByDocIdSync(doc.docId));
        EXPECT_EQ(after.has_value(), !refuse) << refuse;
        EXPECT_EQ(idOf(DocLDAO::getByJournalIdNumberSync(doc.journalId, 1)).has_value(), !refuse) << refuse;
    }
    EXPECT_EQ(must(DocLDAO::countAll()), 1);
}

// A decimal field is stored rounded to its dictionary decimals, half away from zero on the
// double's own binary value, single values and list elements alike, one record or a batch; the
// record saved keeps the value it was given. (0.125 is exact in binary, 2.675 lies below its half.)
TEST_F(DocHeadStoreTest, DecimalFieldsAreStoredRoundedToTheirDictionaryDecimals) {
    const struct {
        double given;
        double stored;
    } cases[] = {
        {150.004, 150.00}, {150.005, 150.00}, {0.125, 0.13}, {-0.125, -0.13}, {2.675, 2.67},
        {1.005, 1.00},     {12.345, 12.35},   {0.005, 0.01}, {99.995, 100},   {7.25, 7.25},
    };
    std::vector<Doc> batch;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        Doc doc = head("VF", 0);
        doc.amountToPay = c.given;
        doc.totalVatAmounts = {c.given, 1, -c.given};
        ASSERT_EQ(DocLDAO::justSaveSync(doc), "");
        EXPECT_EQ(doc.amountToPay, c.given);
        EXPECT_EQ(doc.totalVatAmounts[0], c.given);
        const Doc stored = must(DocLDAO::getSync(doc.id)).value();
        EXPECT_EQ(stored.amountToPay, c.stored);
        ASSERT_GE(stored.totalVatAmounts.size(), 3u);
        EXPECT_EQ(stored.totalVatAmounts[0], c.stored);
        EXPECT_EQ(stored.totalVatAmounts[1], 1);
        EXPECT_EQ(stored.totalVatAmounts[2], -c.stored);
        Doc again = must(DocLDAO::create());
        again.journalId = "BT";
        again.number = static_cast<int64_t>(batch.size()) + 1;
        again.amountToPay = c.given;
        again.totalVatAmounts = {c.given};
        batch.push_back(again);
    }
    ASSERT_EQ(DocLDAO::justSaveAllSync(batch), "");
    EXPECT_EQ(batch.front().amountToPay, cases[0].given);
    int64_t number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        const std::optional<Doc> stored = must(DocLDAO::getByJournalIdNumberSync("BT", ++number));
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->amountToPay, c.stored);
        ASSERT_FALSE(stored->totalVatAmounts.empty());
        EXPECT_EQ(stored->totalVatAmounts[0], c.stored);
    }
}

// A memo that may hold no value reads back as it was saved, inserted or updated: none (a record's
// default) as none, the empty text as the empty text.
TEST_F(DocHeadStoreTest, AMemoReadsBackNoneOrTheEmptyTextAsSaved) {
    using Memo = std::optional<std::string>;
    const struct {
        const char* what;
        Memo first;
        Memo then;
    } cases[] = {
        {"none, then a text", std::nullopt, "a note"},
        {"the empty text, then none", "", std::nullopt},
        {"a text, then none", "a note", std::nullopt},
        {"none, then the empty text", std::nullopt, ""},
        {"a text, then the empty text", "a note", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Doc doc = must(DocLDAO::create());
        doc.journalId = "VF";
        doc.comment = c.first;
        ASSERT_EQ(DocLDAO::justSaveSync(doc), "");
        EXPECT_EQ(must(DocLDAO::getSync(doc.id)).value().comment, c.first);
        doc.comment = c.then;
        ASSERT_EQ(DocLDAO::justSaveSync(doc), "");
        EXPECT_EQ(must(DocLDAO::getSync(doc.id)).value().comment, c.then);
    }
    EXPECT_EQ(Doc().comment, std::nullopt);
}

// A head read back holds the VAT lines of the folder's count in force, on either engine and by
// each lookup: nothing stored (the default), a count saved, and a count changed in the folder's
// settings once the caches are dropped (as a login or the settings page drops them). The counts
// and the store's dictionary are kept per thread between the reads.
TEST_F(DocHeadStoreTest, AHeadReadBackHoldsTheListsOfTheFoldersCountInForce) {
    Doc doc = head("VF", 7);
    doc.externalIntId = 601;
    doc.totalVatCodes = {"21"};
    doc.totalVatPcs = {21};
    doc.totalBaseAmounts = {100};
    doc.totalVatAmounts = {21};
    ASSERT_EQ(DocLDAO::justSaveSync(doc), "");
    const struct {
        const char* what;
        std::function<void()> change;
        size_t lines;
    } cases[] = {
        {"nothing stored", [] {}, 3},
        {"read again", [] {}, 3},
        {"a count saved", [] { ASSERT_EQ(Count::saveSync("VAT", 5), ""); }, 5},
        {"a setting changed, the caches dropped",
         [] {
             ASSERT_EQ(SettingsService::saveSettingIsolateSync("COUNT_VAT", DynValue(4)), "");
             CacheService::clear();
         },
         4},
        {"a setting below the minimum",
         [] {
             ASSERT_EQ(SettingsService::saveSettingIsolateSync("COUNT_VAT", DynValue(1)), "");
             CacheService::clear();
         },
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        const std::pair<const char*, Result<std::optional<Doc>>> reads[] = {
            {"id", DocLDAO::getSync(doc.id)},
            {"key", DocLDAO::getByDocIdSync(doc.docId)},
            {"server id", DocLDAO::getByExternalIdSync(601)},
        };
        for (const auto& [how, found] : reads) {
            ASSERT_TRUE(found.ok()) << how << ": " << found.error();
            ASSERT_TRUE(found.value()) << how;
            const Doc& back = *found.value();
            EXPECT_EQ(back.totalVatCodes.size(), c.lines) << how;
            EXPECT_EQ(back.totalVatPcs.size(), c.lines) << how;
            EXPECT_EQ(back.totalBaseAmounts.size(), c.lines) << how;
            EXPECT_EQ(back.totalVatAmounts.size(), c.lines) << how;
            EXPECT_EQ(back.totalVatCodes.front(), "21") << how;
            EXPECT_EQ(back.totalBaseAmounts.front(), 100) << how;
        }
    }
}

// The store's dictionary follows the language: a new one once the language changed, with the
// labels of the thread's field maps until they are dropped, as a dictionary made anew has them.
TEST_F(DocHeadStoreTest, TheStoresDictionaryFollowsTheLanguage) {
    EXPECT_EQ(DocIDAO().dicTable().displayName, "Documents");
    SessionService::setLanguage("N");
    EXPECT_EQ(DocIDAO().dicTable().displayName, "Documenten");
    EXPECT_EQ(DocIDAO().dicTable().field("agentCode")->label, DicDoc().field("agentCode")->label);
    CacheService::clear();
    EXPECT_EQ(DocIDAO().dicTable().field("agentCode")->label, "Vertegenw.");
    EXPECT_EQ(must(DocLDAO::getSync(head("VF", 8).id))->journalId, "VF");
}

}  // namespace
}  // namespace neska
