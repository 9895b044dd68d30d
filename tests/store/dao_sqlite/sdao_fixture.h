#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/tools/date_time.h"
#include "model/dictionary/dic_table.h"
#include "store/dao_sqlite/sqlite_schema.h"
#include "store/services/sqlite_service.h"
#include "support/folder_state.h"
#include "support/temp_dir.h"

namespace neska::test {

// A company folder "acme" opened in a sandbox, its log in a temporary folder.
class SdaoTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SqliteService::open("acme")) << SqliteService::lastError; }

    SandboxHome home;
    FolderState state;
};

// Gives every field that a save stores a non-empty value of its type, list fields two
// elements; texts carry the tag so that two records differ.
inline void fillRecord(BaseConvert& record, const DicTable& table, const std::string& tag) {
    const DateTime when = DateTime::fromEpochMicros(int64_t{1700000000000} * 1000);
    for (const DicField& f : table.fields()) {
        if (f.isComputed() || !f.set || SqliteSchema::isWrittenByItsSetterOnly(table.name, f.name)) continue;
        FieldValue v;
        if (f.type == "C" || f.type == "M") v = tag + "-" + f.name;
        else if (f.type == "I") v = int64_t{7};
        else if (f.type == "F") v = 2.0;
        else if (f.type == "D" || f.type == "T") v = when;
        else if (f.type == "L") v = true;
        else continue;
        if (f.isList()) {
            ASSERT_EQ(f.resize(record, CountMap{{f.repeatCountKey, 2}}), "") << table.name << "." << f.name;
            ASSERT_EQ(f.set(record, 1, v), "") << table.name << "." << f.name;
        } else {
            ASSERT_EQ(f.set(record, std::nullopt, v), "") << table.name << "." << f.name;
        }
    }
}

}  // namespace neska::test
