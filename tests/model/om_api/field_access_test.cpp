#include <gtest/gtest.h>

#include "model/om_api/language_context.h"
#include "model/om_api/table_last_sync.h"
#include "model/om_client/currency.h"
#include "model/om_client/neska_plugin.h"
#include "model/om_client/neska_plugin_source.h"

using namespace neska;

namespace {

// Every field of a record reads and writes by its property name, and a value of another kind is
// refused without a change. The records of the stored tables are checked with their table
// (tests/dao_sqlite/table_registry_test.cpp); these are the others.
template <typename R>
void checkFieldAccess() {
    R r;
    const RecordSchema& s = r.schema();
    ASSERT_FALSE(s.className.empty());
    EXPECT_EQ(&s, &R::recordSchema());
    for (const FieldInfo& f : s.fields) {
        auto v = r.getField(f.property);
        ASSERT_TRUE(v.has_value()) << s.className << "." << f.property;
        EXPECT_EQ(r.setField(f.property, *v), "") << s.className << "." << f.property;
        EXPECT_TRUE(fieldValueFits(f.kind, *v)) << s.className << "." << f.property;
        // A value of the wrong kind: a boolean for anything but a boolean, else a text.
        FieldValue wrong = f.kind == FieldKind::Bool ? FieldValue(std::string("x")) : FieldValue(true);
        EXPECT_NE(r.setField(f.property, wrong), "") << s.className << "." << f.property;
        EXPECT_EQ(*r.getField(f.property), *v) << s.className << "." << f.property;
    }
    // The base fields are reachable on every record.
    EXPECT_EQ(r.setField("externalIntId", int64_t{7}), "");
    EXPECT_EQ(r.externalIntId, 7);
    EXPECT_NE(r.setField("noSuchField", std::string("x")), "");
}

template <typename... R>
void checkAll() {
    (checkFieldAccess<R>(), ...);
}

}  // namespace

TEST(FieldAccessTest, RecordsOfNoTableReadAndWriteTheirFieldsByName) {
    checkAll<LanguageContext, TableLastSync, Currency, NeskaPlugin, NeskaPluginSource>();
}
