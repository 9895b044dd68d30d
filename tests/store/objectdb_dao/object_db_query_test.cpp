// Index walks and filter queries on random records answer as a brute-force reading of the same
// records: equality, a prefix of a composite index, ranges both ways, not null, a hashed text,
// sorts, offset, limit, count, max and one property.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "model/om_api/lookup_code.h"
#include "store/objectdb_dao/collection_descriptor.h"
#include "store/objectdb_dao/object_db.h"
#include "support/temp_dir.h"

namespace neska::test {
namespace {

using Pred = std::function<bool(const LookupCode&)>;
using Less = std::function<bool(const LookupCode&, const LookupCode&)>;

// SetUp fills the store through bulk writes, replacements and removals, and keeps in records_ what
// should be left. The tests take their expected answers from records_ alone, so a test that writes
// more records must add them there too, or the two readings drift apart.
class ObjectDbQueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto make = []() -> std::unique_ptr<BaseConvert> { return std::make_unique<LookupCode>(); };
        // The first index has two components and is walked under their names joined,
        // lookupTableId_code. The second is walked by date and carries three further properties in
        // its entries, which lets a filter on them be answered from the entry. The other walked
        // indexes, such as externalIntId and sysUId, are not named here and so come from the
        // schema.
        auto d = std::make_shared<const CollectionDescriptor>(CollectionDescriptor::fromSchema(
            LookupCode::recordSchema(), make,
            {{{"lookupTableId", "code"}}, {{"sysCreationDateTime"}, {"deleted", "code", "externalIntId"}}, {{"lookupCodeId"}}}));
        db_ = ObjectDb::open(dir_.path(), "query", {d});
        // The fixed seed gives the same records on each run. The helper below takes a remainder
        // rather than a standard distribution, whose results may differ between libraries.
        std::mt19937 rng(91);
        // The empty text, both letter cases and characters of two and four bytes test the order of
        // texts. std::string compares bytes as unsigned, so the expected order is "", "B", "a",
        // "ab", "abc", the a with the four-byte character, "b", and last the two-byte letter.
        const std::vector<std::string> codes = {"", "a", "ab", "B", "b", "\xC3\xA9", "a\xF0\x9F\x98\x80", "abc"};
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        std::vector<LookupCode> all(400);
        for (LookupCode& r : all) {
            r.lookupTableId = pick(5);
            r.code = codes[static_cast<size_t>(pick(static_cast<int>(codes.size())))];
            // Gives -3 to 20, so walks and filters also meet negative keys.
            r.externalIntId = pick(24) - 3;
            r.isToSynchronize = pick(3) == 0;
            r.sysUId = "u" + std::to_string(pick(30));
            r.deleted = pick(4) == 0;
            // About a third of the records stay without a date. The others fall on whole days from
            // -1000 to 999 around 1970, so negative instants occur and must sort below the
            // positive ones.
            if (pick(3) != 0) r.sysCreationDateTime = DateTime::fromEpochMicros((int64_t(pick(2000)) - 1000) * 86400000000LL);
            // Long texts share their first bytes: the index keeps only a part of them.
            r.lookupCodeId = std::string(120, 'k') + std::to_string(pick(6));
        }
        // The elements must hold their local ids after this call: the replacements and removals
        // below address the records through them.
        db_->putAll(all);
        // Some replaced and removed: their old entries must be gone.
        for (size_t i = 0; i < all.size(); i += 7) {
            // Both values are indexed, alone, in the composite index or carried beside the date,
            // so the replacement has to move or rewrite entries in several indexes.
            all[i].externalIntId += 1;
            all[i].code = "ab";
            db_->put(all[i]);
        }
        // Some put again with only an unindexed value changed, some as they are: their entries
        // stay whole.
        for (size_t i = 1; i < all.size(); i += 5) {
            all[i].valueNumerics = {static_cast<double>(i)};
            db_->put(all[i]);
        }
        for (size_t i = 2; i < all.size(); i += 13) db_->put(all[i]);
        // Removes the records at 3, 14, 25 and so on up to 399, which is 37 of the 400 and leaves
        // 363.
        for (size_t i = 3; i < all.size(); i += 11) ASSERT_TRUE(db_->remove("LookupCode", all[i].id));
        // Uses the same stride as the removal. The first three are kept outright because i - 3
        // would wrap around in an unsigned type.
        for (size_t i = 0; i < all.size(); ++i)
            if (i < 3 || (i - 3) % 11 != 0) records_.push_back(all[i]);
    }

    // The matches in that order, ties by local id upwards or (a walk downwards, a sort whose last
    // key goes down) downwards.
    std::vector<int64_t> expected(const Pred& keep, const Less& less, bool tiesDown, int64_t offset = 0,
                                  int64_t limit = 0) const {
        // Works on copies in memory and never asks the database, so an error in an index cannot
        // reach the expected answer.
        std::vector<LookupCode> match;
        for (const LookupCode& r : records_)
            if (keep(r)) match.push_back(r);
        // Two records that less puts in neither order are told apart by their id. Ids differ, so
        // the order is complete and the ids can be compared position by position.
        std::stable_sort(match.begin(), match.end(), [&](const LookupCode& a, const LookupCode& b) {
            if (less(a, b)) return true;
            if (less(b, a)) return false;
            return tiesDown ? a.id > b.id : a.id < b.id;
        });
        std::vector<int64_t> ids;
        // An offset beyond the last match skips the loop and gives an empty list.
        for (size_t i = static_cast<size_t>(offset); i < match.size(); ++i) {
            // A limit of 0 means no limit. It is applied after the offset: offset 2 and limit 5
            // give the third to the seventh match.
            if (limit > 0 && static_cast<int64_t>(ids.size()) >= limit) break;
            ids.push_back(match[i].id);
        }
        return ids;
    }

    // Declared before the database, and so destroyed after this fixture has let go of its handle
    // to it.
    TempDir dir_;
    std::shared_ptr<ObjectDb> db_;
    std::vector<LookupCode> records_;
};

// A record without a date takes the smallest integer, which puts it before all dates upwards and
// after them downwards.
int64_t micros(const LookupCode& r) { return r.sysCreationDateTime ? r.sysCreationDateTime->epochMicros() : INT64_MIN; }

// Builds one table of queries, each with a plain predicate and an order that say the same thing,
// then sends every row through ids, count, paging, find, values, max and scanMatches. A new kind
// of query needs only a new row.
TEST_F(ObjectDbQueryTest, IndexWalksAndFiltersAnswerAsTheBruteForceReading) {
    const DateTime epoch = DateTime::fromEpochMicros(0);
    // For walks whose matches share one key: no record comes before another, so the id alone
    // decides the order.
    auto none = [](const LookupCode&, const LookupCode&) { return false; };
    // With the table id fixed, the code is the remaining component of the composite index and
    // gives the order of its entries.
    auto byCode = [](const LookupCode& a, const LookupCode& b) { return a.code < b.code; };
    struct Case {
        const char* what;
        ObjectDbQuery query;
        Pred keep;
        Less less;
    };
    auto range = [](IndexRange r) { return ObjectDbQuery::walk(std::move(r)); };
    using R = IndexRange;
    // A bound is included unless false is passed with it. Tables from 1 to an open 3 give 1 and 2,
    // ordered by table and then code; the integers from an open 3 to 10, walked downwards, give 10
    // to 4. The hashed text has rows for equality only, as a range over it is refused.
    std::vector<Case> cases = {
        {"equality", range(R::equalTo("externalIntId", {DynValue(int64_t{5})})), [](auto& r) { return r.externalIntId == 5; }, none},
        {"composite prefix", range(R::equalTo("lookupTableId_code", {DynValue(int64_t{2})})),
         [](auto& r) { return r.lookupTableId == 2; }, byCode},
        {"composite whole", range(R::equalTo("lookupTableId_code", {DynValue(int64_t{2}), DynValue(std::string("ab"))})),
         [](auto& r) { return r.lookupTableId == 2 && r.code == "ab"; }, none},
        {"range upwards, upper bound open",
         range(R::equalTo("lookupTableId_code").lower(DynValue(int64_t{1})).upper(DynValue(int64_t{3}), false)),
         [](auto& r) { return r.lookupTableId >= 1 && r.lookupTableId < 3; },
         [](auto& a, auto& b) { return std::tie(a.lookupTableId, a.code) < std::tie(b.lookupTableId, b.code); }},
        {"range downwards, lower bound open",
         range(R::equalTo("externalIntId").lower(DynValue(int64_t{3}), false).upper(DynValue(int64_t{10})).downwards()),
         [](auto& r) { return r.externalIntId > 3 && r.externalIntId <= 10; },
         [](auto& a, auto& b) { return a.externalIntId > b.externalIntId; }},
        {"downwards from the top", range(R::equalTo("externalIntId").lower(DynValue(int64_t{0}), false).downwards()),
         [](auto& r) { return r.externalIntId > 0; }, [](auto& a, auto& b) { return a.externalIntId > b.externalIntId; }},
        {"not null upwards", range(R::equalTo("sysCreationDateTime").withValue()),
         [](auto& r) { return r.sysCreationDateTime.has_value(); }, [](auto& a, auto& b) { return micros(a) < micros(b); }},
        {"dates before 1970, downwards", range(R::equalTo("sysCreationDateTime").withValue().upper(DynValue(epoch), false).downwards()),
         [&](auto& r) { return r.sysCreationDateTime && r.sysCreationDateTime->epochMicros() < 0; },
         [](auto& a, auto& b) { return micros(a) > micros(b); }},
        {"hashed text", range(R::equalTo("sysUId", {DynValue(std::string("u7"))})), [](auto& r) { return r.sysUId == "u7"; }, none},
        {"cut text", range(R::equalTo("lookupCodeId", {DynValue(std::string(120, 'k') + "3")})),
         [](auto& r) { return r.lookupCodeId == std::string(120, 'k') + "3"; }, none},
        {"boolean", range(R::equalTo("isToSynchronize", {DynValue(true)})), [](auto& r) { return r.isToSynchronize; }, none},
    };
    // A filter without an index, sorted, then paged.
    ObjectDbQuery filtered;
    // The last argument of the second condition turns case sensitivity off, so "A" also finds
    // codes that begin with "a". The predicate states this on the first byte and tests for an
    // empty code before reading it.
    filtered.filter = ObjectDbFilter::andGroup(
        {ObjectDbFilter::where({"deleted", ObjectDbOp::equal, DynValue(false), true}),
         ObjectDbFilter::where({"code", ObjectDbOp::startsWith, DynValue(std::string("A")), false})});
    // The two keys run in opposite directions. The last one goes up, so records equal in both
    // follow each other by rising id.
    filtered.sort = {{"code", true}, {"externalIntId", false}};
    cases.push_back({"filter, sort", filtered,
                     [](auto& r) { return !r.deleted && !r.code.empty() && (r.code[0] == 'a' || r.code[0] == 'A'); },
                     [](auto& a, auto& b) {
                         if (a.code != b.code) return a.code > b.code;
                         return a.externalIntId < b.externalIntId;
                     }});
    // A sort downwards with many ties: by local id downwards.
    ObjectDbQuery byTableDownwards;
    // Five table ids are shared by 363 records, so nearly all of the order rests on the rule for
    // ties.
    byTableDownwards.sort = {{"lookupTableId", true}};
    cases.push_back({"sort downwards, ties", byTableDownwards, [](auto&) { return true; },
                     [](auto& a, auto& b) { return a.lookupTableId > b.lookupTableId; }});
    // A sort by a date (its instants), newest first, the dates without a value last, ties by id.
    ObjectDbQuery byDate;
    // The id is a sort key of its own here and goes up, which overrides the downward ties that the
    // date key alone would give.
    byDate.sort = {{"sysCreationDateTime", true}, {"id", false}};
    cases.push_back({"sort by a date", byDate, [](auto&) { return true; },
                     [](auto& a, auto& b) { return micros(a) > micros(b); }});
    // An index walk with a filter.
    ObjectDbQuery walkAndFilter = range(R::equalTo("lookupTableId_code", {DynValue(int64_t{1})}));
    // The walk still decides the order, by code within table 1; the filter only leaves records
    // out.
    walkAndFilter.filter = ObjectDbFilter::where({"deleted", ObjectDbOp::equal, DynValue(false), true});
    cases.push_back({"walk and filter", walkAndFilter, [](auto& r) { return r.lookupTableId == 1 && !r.deleted; }, byCode});
    // A hashed walk whose filter tests the local id and a field it does not walk.
    const int64_t someId = records_[records_.size() / 2].id;
    // The entries hold only a hash of the text, so the walked value has to be confirmed as well as
    // the two conditions of the filter, one on the id and one on the code.
    ObjectDbQuery hashAndId = range(R::equalTo("sysUId", {DynValue(std::string("u7"))}));
    hashAndId.filter = ObjectDbFilter::orGroup({ObjectDbFilter::where({"id", ObjectDbOp::less, DynValue(someId), true}),
                                                ObjectDbFilter::where({"code", ObjectDbOp::equal, DynValue(std::string("ab")), true})});
    cases.push_back({"hashed walk, filter on the id", hashAndId,
                     [&](auto& r) { return r.sysUId == "u7" && (r.id < someId || r.code == "ab"); }, none});

    // Walks whose entries carry the filter's values (the deletion mark, the code): an entry the
    // filter or the offset leaves out needs no record; one whose filter reads more needs its record.
    ObjectDbQuery carriedLive = range(R::equalTo("sysCreationDateTime").withValue().downwards());
    carriedLive.filter = ObjectDbFilter::where({"deleted", ObjectDbOp::equal, DynValue(false), true});
    cases.push_back({"walk whose entries carry the filter's values", carriedLive,
                     [](auto& r) { return r.sysCreationDateTime && !r.deleted; },
                     [](auto& a, auto& b) { return micros(a) > micros(b); }});
    // The open bound leaves out a record dated exactly at the epoch, and the predicate says the
    // same with > 0.
    ObjectDbQuery carriedAndId = range(R::equalTo("sysCreationDateTime").withValue().lower(DynValue(epoch), false));
    carriedAndId.filter = ObjectDbFilter::andGroup(
        {ObjectDbFilter::where({"deleted", ObjectDbOp::equal, DynValue(false), true}),
         ObjectDbFilter::orGroup({ObjectDbFilter::where({"code", ObjectDbOp::startsWith, DynValue(std::string("A")), false}),
                                  ObjectDbFilter::where({"id", ObjectDbOp::less, DynValue(someId), true})})});
    cases.push_back({"walk whose entries carry the filter's values, filter on the id", carriedAndId,
                     [&](auto& r) {
                         return r.sysCreationDateTime && r.sysCreationDateTime->epochMicros() > 0 && !r.deleted &&
                                ((!r.code.empty() && (r.code[0] == 'a' || r.code[0] == 'A')) || r.id < someId);
                     },
                     [](auto& a, auto& b) { return micros(a) < micros(b); }});
    // Keeps the downward walk and replaces its filter. The table id is not among the properties
    // carried by this index, so the entry can settle the deletion mark but not the whole filter.
    ObjectDbQuery carriedAndMore = carriedLive;
    carriedAndMore.filter = ObjectDbFilter::andGroup(
        {ObjectDbFilter::where({"deleted", ObjectDbOp::equal, DynValue(false), true}),
         ObjectDbFilter::where({"lookupTableId", ObjectDbOp::lessOrEqual, DynValue(int64_t{2}), true})});
    cases.push_back({"walk whose entries carry part of the filter's values", carriedAndMore,
                     [](auto& r) { return r.sysCreationDateTime && !r.deleted && r.lookupTableId <= 2; },
                     [](auto& a, auto& b) { return micros(a) > micros(b); }});

    // Filters of flags and integers alone, tested on the values where they lie in the entries:
    // each comparison, groups, and what matches nothing or everything across kinds.
    using F = ObjectDbFilter;
    auto live = F::where({"deleted", ObjectDbOp::equal, DynValue(false), true});
    // Builds a condition on the carried integer, so the rows below differ only in operator and
    // number.
    auto ext = [](ObjectDbOp op, int64_t v) { return F::where({"externalIntId", op, DynValue(v), true}); };
    struct InPlace {
        const char* what;
        ObjectDbFilter filter;
        Pred keep;
    };
    // Kinds decide before values do. A flag is never equal to an integer, so notEqual against 1
    // holds for all records, deleted or not. An integer and a decimal are both numbers, so 6.0
    // finds 6.
    const std::vector<InPlace> inPlace = {
        {"deleted", F::where({"deleted", ObjectDbOp::equal, DynValue(true), true}), [](auto& r) { return r.deleted; }},
        {"not deleted, as not equal", F::where({"deleted", ObjectDbOp::notEqual, DynValue(true), true}),
         [](auto& r) { return !r.deleted; }},
        {"flag above false", F::where({"deleted", ObjectDbOp::greater, DynValue(false), true}), [](auto& r) { return r.deleted; }},
        {"flag against an integer: not equal holds", F::where({"deleted", ObjectDbOp::notEqual, DynValue(int64_t{1}), true}),
         [](auto&) { return true; }},
        {"integer equal, live", F::andGroup({live, ext(ObjectDbOp::equal, 7)}), [](auto& r) { return !r.deleted && r.externalIntId == 7; }},
        {"integer not equal", ext(ObjectDbOp::notEqual, 5), [](auto& r) { return r.externalIntId != 5; }},
        {"integer greater", ext(ObjectDbOp::greater, 4), [](auto& r) { return r.externalIntId > 4; }},
        {"integer at least, nested group", F::andGroup({F::andGroup({ext(ObjectDbOp::greaterOrEqual, 0), live}), ext(ObjectDbOp::less, 3)}),
         [](auto& r) { return r.externalIntId >= 0 && r.externalIntId < 3 && !r.deleted; }},
        {"integer at most, negative", ext(ObjectDbOp::lessOrEqual, -1), [](auto& r) { return r.externalIntId <= -1; }},
        {"integer against a decimal", F::where({"externalIntId", ObjectDbOp::equal, DynValue(6.0), true}),
         [](auto& r) { return r.externalIntId == 6; }},
        {"either of two", F::orGroup({ext(ObjectDbOp::equal, 2), ext(ObjectDbOp::equal, 9)}),
         [](auto& r) { return r.externalIntId == 2 || r.externalIntId == 9; }},
    };
    // Each filter runs upwards and downwards over the same dated entries. The walk leaves out
    // records without a date, so the predicate adds that test to the one of the row.
    for (const InPlace& t : inPlace)
        for (bool down : {false, true}) {
            ObjectDbQuery q = range(down ? R::equalTo("sysCreationDateTime").withValue().downwards()
                                         : R::equalTo("sysCreationDateTime").withValue());
            q.filter = t.filter;
            const Pred keep = t.keep;
            cases.push_back({t.what, q, [keep](auto& r) { return r.sysCreationDateTime && keep(r); },
                             down ? Less([](auto& a, auto& b) { return micros(a) > micros(b); })
                                  : Less([](auto& a, auto& b) { return micros(a) < micros(b); })});
        }

    for (const Case& c : cases) {
        // A sort overrides the direction of the walk: with sort keys the last one decides how ties
        // run, without them the walk does.
        const bool tiesDown = c.query.sort.empty() ? c.query.range && c.query.range->descending : c.query.sort.back().descending;
        const std::vector<int64_t> all = expected(c.keep, c.less, tiesDown);
        // An empty expectation would prove little, and the greatest value worked out below would
        // stay at its starting value instead of meaning no result.
        ASSERT_FALSE(all.empty()) << c.what << ": the data gives no match";
        EXPECT_EQ(db_->ids("LookupCode", c.query), all) << c.what;
        EXPECT_EQ(db_->count("LookupCode", c.query), static_cast<int64_t>(all.size())) << c.what;
        // Takes a page from the middle, the first match alone, an offset past all 363 records, and
        // an offset without a limit.
        for (auto [offset, limit] : std::vector<std::pair<int64_t, int64_t>>{{2, 5}, {0, 1}, {1000, 0}, {3, 0}}) {
            ObjectDbQuery paged = c.query;
            paged.offset = offset;
            paged.limit = limit;
            const std::vector<int64_t> page = expected(c.keep, c.less, tiesDown, offset, limit);
            EXPECT_EQ(db_->ids("LookupCode", paged), page) << c.what << " offset " << offset << " limit " << limit;
            // The count follows offset and limit too: twelve matches with offset 2 and limit 5
            // count as 5, not 12.
            EXPECT_EQ(db_->count("LookupCode", paged), static_cast<int64_t>(page.size()))
                << c.what << " offset " << offset << " limit " << limit;
        }
        // Records, one property and the greatest value follow the same matches.
        const auto found = db_->find<LookupCode>(c.query);
        // Stops here on a different size, because the loop below uses one position for both lists.
        ASSERT_EQ(found.size(), all.size()) << c.what;
        const auto codes = db_->values("LookupCode", c.query, "code");
        int64_t top = INT64_MIN;
        for (size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].id, all[i]) << c.what;
            EXPECT_EQ(codes[i], FieldValue(found[i].code)) << c.what;
            top = std::max(top, found[i].externalIntId);
        }
        EXPECT_EQ(db_->max("LookupCode", c.query, "externalIntId"), std::optional<FieldValue>(FieldValue(top))) << c.what;
        // The scan of a few properties of the matches: the same matches with those values (the
        // filter's and the walk's own read too), a limit and an early stop kept.
        if (!c.query.sort.empty()) {
            // The scan hands on matches as it meets them and refuses a query with a sort. The
            // error is the whole expectation for such a row, and the loop goes on to the next.
            LookupCode into;
            EXPECT_THROW(db_->scanMatches("LookupCode", c.query, {"code"}, into, [](BaseConvert&) { return true; }),
                         ObjectDbError)
                << c.what;
            continue;
        }
        // Zero switches either number off. The three runs are the full scan, one ended by the
        // limit after 3, and one ended by the callback after 2.
        for (auto [limit, stopAfter] : std::vector<std::pair<int64_t, size_t>>{{0, 0}, {3, 0}, {0, 2}}) {
            ObjectDbQuery q = c.query;
            q.limit = limit;
            // One record is filled again for each match, so the callback has to take what it needs
            // before it returns.
            LookupCode into;
            std::vector<int64_t> ids;
            db_->scanMatches("LookupCode", q, {"code", "externalIntId"}, into, [&](BaseConvert&) {
                // The id is filled in although the call asks only for the code and the integer.
                ids.push_back(into.id);
                const size_t at = ids.size() - 1;
                // Should the scan hand on too many matches, this avoids reading past the list, and
                // the comparison of ids after the scan reports the surplus.
                if (at < found.size()) {
                    EXPECT_EQ(into.code, found[at].code) << c.what;
                    EXPECT_EQ(into.externalIntId, found[at].externalIntId) << c.what;
                }
                // True asks for the next match. With stopAfter 2 the first call sees 1 < 2 and
                // goes on, the second sees 2 < 2 fail and ends the scan.
                return stopAfter == 0 || ids.size() < stopAfter;
            });
            std::vector<int64_t> want = all;
            // At most one of the two numbers is set, so this is the length at which the scan
            // should have ended; a shorter list of matches is left as it is.
            const size_t keep = limit > 0 ? static_cast<size_t>(limit) : (stopAfter > 0 ? stopAfter : all.size());
            if (want.size() > keep) want.resize(keep);
            EXPECT_EQ(ids, want) << c.what << " limit " << limit << " stop after " << stopAfter;
        }
    }
    {
        LookupCode into;
        // The query has no condition at all, so the unknown property name is what must raise the
        // error.
        EXPECT_THROW(db_->scanMatches("LookupCode", {}, {"noSuchProperty"}, into, [](BaseConvert&) { return true; }),
                     ObjectDbError);
    }
    EXPECT_EQ(db_->count("LookupCode"), static_cast<int64_t>(records_.size()));
    // An empty text means that entries and records agree. It is asked after all the queries, on
    // the indexes left by the replacements and removals of SetUp.
    EXPECT_EQ(db_->checkIndexes("LookupCode"), "");
}

// An entry that proves nothing alone (a hash, a text cut to its first bytes) is checked again on
// its record: a record whose value differs behind a matching entry, as with two texts of one
// hash, is never answered.
TEST_F(ObjectDbQueryTest, AnEntryOfAHashOrACutTextIsCheckedOnItsRecord) {
    // At least one record must satisfy keep, as the iterator is dereferenced without a test for
    // the end. The record is returned as a copy.
    auto first = [&](const Pred& keep) {
        return *std::find_if(records_.begin(), records_.end(), keep);
    };
    // The two texts share their first 120 bytes and differ only in the last, so an entry that
    // keeps just the beginning cannot tell them apart.
    const std::string cutA = std::string(120, 'k') + "1", cutB = std::string(120, 'k') + "2";
    struct Case {
        const char* what;
        IndexRange walk;
        LookupCode target;  // its entry stays; its bytes become those of `other`
        LookupCode other;
    };
    const std::vector<Case> cases = {
        {"hashed text", IndexRange::equalTo("sysUId", {DynValue(std::string("u7"))}),
         first([](auto& r) { return r.sysUId == "u7"; }), first([](auto& r) { return r.sysUId != "u7"; })},
        {"cut text", IndexRange::equalTo("lookupCodeId", {DynValue(cutA)}),
         first([&](auto& r) { return r.lookupCodeId == cutA; }), first([&](auto& r) { return r.lookupCodeId == cutB; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ObjectDbQuery q = ObjectDbQuery::walk(c.walk);
        std::vector<int64_t> before = db_->ids("LookupCode", q);
        // The target must be among the answers first, or its absence later would prove nothing.
        ASSERT_NE(std::find(before.begin(), before.end(), c.target.id), before.end());
        // Kept so that the bytes can be put back at the end of the round; the next case and the
        // final check of the indexes rely on a whole store.
        const std::string kept = db_->rawForTest("LookupCode", c.target.id);
        // Replaces only the stored bytes and leaves the index entries alone. The walk still finds
        // the target's entry, but the record behind it now holds a value that was not asked for.
        db_->putRawForTest("LookupCode", c.target.id, db_->rawForTest("LookupCode", c.other.id));
        ASSERT_NE(db_->checkIndexes("LookupCode"), "") << "the entry no longer matches its record";
        // The only change expected is that the target drops out; the other matches keep their
        // order. The ids, the count, the records and the single property must all agree on this.
        std::vector<int64_t> want = before;
        want.erase(std::find(want.begin(), want.end(), c.target.id));
        EXPECT_EQ(db_->ids("LookupCode", q), want);
        EXPECT_EQ(db_->count("LookupCode", q), static_cast<int64_t>(want.size()));
        std::vector<int64_t> found;
        for (const LookupCode& r : db_->find<LookupCode>(q)) found.push_back(r.id);
        EXPECT_EQ(found, want);
        EXPECT_EQ(db_->values("LookupCode", q, "code").size(), want.size());
        db_->putRawForTest("LookupCode", c.target.id, kept);
        // With the old bytes back the target is answered again, which shows that nothing
        // remembered from the failed check lingers.
        EXPECT_EQ(db_->ids("LookupCode", q), before);
    }
    EXPECT_EQ(db_->checkIndexes("LookupCode"), "");
}

// Entries side by side that carry the same values (the rows of one day, a few deleted among
// them, alone or in a row): each answers as its own, wherever a page begins or ends among them,
// and after rows of the run are deleted and undeleted.
TEST_F(ObjectDbQueryTest, EntriesThatCarryTheSameValuesAnswerEachAsItsOwn) {
    // SetUp gives dates only up to day 999, so days 1500 and 1501 belong to this run alone and no
    // random record falls between its entries.
    const DateTime day = DateTime::fromEpochMicros(int64_t{1500} * 86400000000LL);
    const DateTime nextDay = DateTime::fromEpochMicros(int64_t{1501} * 86400000000LL);
    std::vector<LookupCode> run(60);
    for (size_t i = 0; i < run.size(); ++i) {
        LookupCode& r = run[i];
        // Rows 0 to 44 share the first day and 45 to 59 the second, so the run also crosses a
        // change of key.
        r.sysCreationDateTime = i < 45 ? day : nextDay;
        r.code = "run";
        // Changes between 1 and 2 after every ten rows, which gives stretches of entries with
        // equal carried values as well as places where they change.
        r.externalIntId = i % 20 < 10 ? 1 : 2;
        // Deletes single rows such as 3, 17 and 24, and with 8 and 9 added to 10 also three in a
        // row.
        r.deleted = i % 7 == 3 || i == 8 || i == 9;
        r.lookupCodeId = "run" + std::to_string(i);
    }
    db_->putAll(run);
    // Row 3 closes a gap, row 12 opens one, and row 13 changes its integer from 2 to 1. They are
    // written singly, so entries inside an existing run have to change while their neighbours
    // stay.
    run[3].deleted = false;
    run[12].deleted = true;
    run[13].externalIntId = 1;
    for (const size_t i : {size_t{3}, size_t{12}, size_t{13}}) db_->put(run[i]);
    // Added after the changes and after the ids were given, so the brute-force reading sees the
    // final state of the run.
    records_.insert(records_.end(), run.begin(), run.end());

    using F = ObjectDbFilter;
    using R = IndexRange;
    auto live = F::where({"deleted", ObjectDbOp::equal, DynValue(false), true});
    struct Case {
        const char* what;
        ObjectDbFilter filter;
        Pred keep;
    };
    const std::vector<Case> cases = {
        {"live", live, [](auto& r) { return !r.deleted; }},
        {"deleted", F::where({"deleted", ObjectDbOp::equal, DynValue(true), true}), [](auto& r) { return r.deleted; }},
        {"live, integer", F::andGroup({live, F::where({"externalIntId", ObjectDbOp::equal, DynValue(int64_t{2}), true})}),
         [](auto& r) { return !r.deleted && r.externalIntId == 2; }},
    };
    for (const Case& c : cases)
        for (bool down : {false, true})
            for (bool bounded : {false, true}) {
                // Both bounds are included, so the bounded walk answers from these two days alone,
                // while the other also passes the random dated records of SetUp.
                R walk = bounded ? R::equalTo("sysCreationDateTime").lower(DynValue(day)).upper(DynValue(nextDay))
                                 : R::equalTo("sysCreationDateTime").withValue();
                if (down) walk.downwards();
                ObjectDbQuery q = ObjectDbQuery::walk(walk);
                q.filter = c.filter;
                const Pred keep = c.keep;
                // Mirrors the walk and the filter together. The test for a date comes first
                // because the instant is read from it right after.
                const Pred inWalk = [&, keep, bounded](const LookupCode& r) {
                    if (!r.sysCreationDateTime || !keep(r)) return false;
                    const int64_t t = r.sysCreationDateTime->epochMicros();
                    return !bounded || (t >= day.epochMicros() && t <= nextDay.epochMicros());
                };
                const Less less = down ? Less([](auto& a, auto& b) { return micros(a) > micros(b); })
                                       : Less([](auto& a, auto& b) { return micros(a) < micros(b); });
                const std::string what = std::string(c.what) + (down ? ", downwards" : ", upwards") + (bounded ? ", the two days" : "");
                EXPECT_EQ(db_->ids("LookupCode", q), expected(inWalk, less, down)) << what;
                // Offsets count matches and not entries. The live rows begin with 0 to 7, then 11,
                // 13 and 14, so in row order an offset of 9 starts at row 13. The two days hold 22
                // live rows with the integer 2, so an offset of 37 leaves that page empty.
                for (int64_t offset : {1, 5, 9, 10, 11, 37}) {
                    for (int64_t limit : {0, 1, 3, 10}) {
                        q.offset = offset;
                        q.limit = limit;
                        const std::vector<int64_t> page = expected(inWalk, less, down, offset, limit);
                        EXPECT_EQ(db_->ids("LookupCode", q), page) << what << " offset " << offset << " limit " << limit;
                        EXPECT_EQ(db_->count("LookupCode", q), static_cast<int64_t>(page.size()))
                            << what << " offset " << offset << " limit " << limit;
                    }
                }
            }
    EXPECT_EQ(db_->checkIndexes("LookupCode"), "");
}

// The walks of a thread test their candidates on one record of the class, and a walk of a hashed
// text checks its candidates with conditions kept for the next walk of that index: a walk run
// while another hands on its matches (from inside the caller's record maker), testing other
// properties or other values of the same index, leaves the outer walk's as they were, and each
// answers as the brute-force reading.
TEST_F(ObjectDbQueryTest, AWalkInsideAnotherWalksMatchesAnswersAsEachAlone) {
    // Every filter built here is a single equality, so what differs between the walks is the
    // property tested and its value.
    auto where = [](const char* field, DynValue v) { return ObjectDbFilter::where({field, ObjectDbOp::equal, v, true}); };
    auto bySysUId = [](const char* u) { return IndexRange::equalTo("sysUId", {DynValue(std::string(u))}); };
    struct Walk {
        IndexRange range;
        ObjectDbFilter filter;
        Pred keep;
    };
    struct Case {
        const char* what;
        Walk outer, inner;
    };
    // Walks a plain composite index and tests the deletion mark, while its partner below walks the
    // hashed text and tests the code: the two share neither index nor filter property.
    const Walk live3{IndexRange::equalTo("lookupTableId_code", {DynValue(int64_t{3})}), where("deleted", DynValue(false)),
                     [](const LookupCode& r) { return r.lookupTableId == 3 && !r.deleted; }};
    const Walk u7ab{bySysUId("u7"), where("code", DynValue(std::string("ab"))),
                    [](const LookupCode& r) { return r.sysUId == "u7" && r.code == "ab"; }};
    // Paired with the walk for u3 on the same index, so conditions kept for that index would hold
    // the wrong text if the inner walk overwrote them.
    const Walk u7live{bySysUId("u7"), where("deleted", DynValue(false)),
                      [](const LookupCode& r) { return r.sysUId == "u7" && !r.deleted; }};
    // An empty AND matches everything, which leaves the comparison with the walked text as the
    // only test.
    const Walk u3{bySysUId("u3"), ObjectDbFilter::andGroup({}), [](const LookupCode& r) { return r.sysUId == "u3"; }};
    const auto byId = [](const LookupCode& a, const LookupCode& b) { return a.id < b.id; };
    const auto byCode = [](const LookupCode& a, const LookupCode& b) { return a.code < b.code; };
    for (const Case& c : std::vector<Case>{{"other properties", live3, u7ab}, {"the same index", u7live, u3}}) {
        SCOPED_TRACE(c.what);
        ObjectDbQuery outer = ObjectDbQuery::walk(c.outer.range);
        outer.filter = c.outer.filter;
        ObjectDbQuery inner = ObjectDbQuery::walk(c.inner.range);
        inner.filter = c.inner.filter;
        // A walk for one hashed text has equal keys, so its matches come by id; the other outer
        // walk comes by code. The two lambdas have different types, and wrapping one in Less gives
        // the conditional a common type.
        const std::vector<int64_t> want = expected(c.outer.keep, c.outer.range.index == "sysUId" ? Less(byId) : byCode, false);
        const std::vector<int64_t> innerWant = expected(c.inner.keep, byId, false);
        // With a single match the inner walk would run only before it. Two or more make the outer
        // walk go on after an inner one has finished.
        ASSERT_GE(want.size(), 2u);
        ASSERT_FALSE(innerWant.empty());
        std::vector<std::vector<int64_t>> innerIds;
        std::vector<int64_t> outerIds;
        LookupCode into;
        // The record maker is called before a match is filled in, so the inner walk starts while
        // the outer one is still under way. All matches go into the same record.
        db_->findInto(
            "LookupCode", outer,
            [&]() -> BaseConvert& {
                // The match before is whole in the record by now.
                if (!innerIds.empty()) outerIds.push_back(into.id);
                innerIds.push_back(db_->ids("LookupCode", inner));
                return into;
            },
            [](std::unique_ptr<BaseConvert>) {});
        outerIds.push_back(into.id);
        EXPECT_EQ(outerIds, want);
        // The maker must run once for each match, no more and no less. Every inner answer is then
        // compared, not just the first.
        ASSERT_EQ(innerIds.size(), want.size());
        for (const std::vector<int64_t>& ids : innerIds) EXPECT_EQ(ids, innerWant);
        // Both walks run once more on their own, to show that the nesting left nothing behind that
        // changes later answers.
        EXPECT_EQ(db_->ids("LookupCode", outer), want);
        EXPECT_EQ(db_->ids("LookupCode", inner), innerWant);
    }
}

TEST_F(ObjectDbQueryTest, AWalkOfAMissingIndexOrABoundOfAnotherKindFails) {
    // The code is the second component of a composite index but has no index under its own name,
    // and that does not make it walkable.
    EXPECT_THROW(db_->ids("LookupCode", ObjectDbQuery::walk(IndexRange::equalTo("code"))), ObjectDbError);
    // A text is not converted for an integer index: "5" fails rather than finding 5 or giving an
    // empty answer.
    EXPECT_THROW(db_->ids("LookupCode", ObjectDbQuery::walk(IndexRange::equalTo("externalIntId", {DynValue(std::string("5"))}))),
                 ObjectDbError);
    // Hashes do not follow the order of the texts, so a lower bound on this index has no meaning
    // and is refused.
    EXPECT_THROW(db_->ids("LookupCode", ObjectDbQuery::walk(IndexRange::equalTo("sysUId").lower(DynValue(std::string("u"))))),
                 ObjectDbError);
    // Values for a missing index, or more values than the index has components, fail as text
    // before anything reads them.
    for (const IndexRange& r : {IndexRange::equalTo("code", {DynValue(std::string("A"))}),
                                IndexRange::equalTo("code").lower(DynValue(std::string("A"))),
                                IndexRange::equalTo("externalIntId", {DynValue(int64_t{5}), DynValue(int64_t{6})})}) {
        // Both ways of running a query are tried, so neither may take a malformed walk for one
        // that simply has no matches.
        EXPECT_THROW(db_->find("LookupCode", ObjectDbQuery::walk(r)), ObjectDbError) << r.index;
        EXPECT_THROW(db_->count("LookupCode", ObjectDbQuery::walk(r)), ObjectDbError) << r.index;
    }
    // No match gives no value.
    const ObjectDbQuery nothing = ObjectDbQuery::walk(IndexRange::equalTo("externalIntId", {DynValue(int64_t{999})}));
    // The integers of the data lie between -3 and 21, so 999 is a valid key that no record has.
    // This is an ordinary empty answer and not an error: no greatest value, and a count of 0.
    EXPECT_EQ(db_->max("LookupCode", nothing, "externalIntId"), std::nullopt);
    EXPECT_EQ(db_->count("LookupCode", nothing), 0);
}

}  // namespace
}  // namespace neska::test
