// A helper of the crash tests: writes to an object database in a loop and prints the marker of
// each write once it has committed, until it is killed ("loop", "unit": a unit over four
// collections, a document row among them, the row of the unit before changed in it); or reads in a loop, printing a count every 100 reads ("read"); or holds the file
// open ("hold", after printing 1); or looks at a database that may be damaged ("probe": checks the
// file, opens it, counts and lists the third parties and checks every collection's indexes,
// printing one line for each answer or error, then ends by itself).
//   objectdb_writer_child FOLDER loop|unit|read|hold|probe

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>

#include "model/om_api/doc_row.h"
#include "model/om_api/item.h"
#include "model/om_api/lookup_code.h"
#include "model/om_api/third_party.h"
#include "model/om_api/user.h"
#include "store/objectdb_dao/collection_descriptor.h"
#include "store/objectdb_dao/object_db.h"

int main(int argc, char** argv) {
    using namespace neska;
    if (argc < 3) return 2;
    const std::string mode = argv[2];
    if (mode == "probe") {
        // One line per answer, the line breaks of a text turned into blanks.
        auto say = [](const char* what, std::string text) {
            for (char& c : text)
                if (c == '\n') c = ' ';
            std::printf("%s: %s\n", what, text.c_str());
            std::fflush(stdout);
        };
        say("check", ObjectDb::checkFile(std::filesystem::path(argv[1]) / "crash.ndb", companyCollections()));
        std::shared_ptr<ObjectDb> db;
        try {
            db = ObjectDb::open(argv[1], "crash", companyCollections());
        } catch (const std::exception& e) {
            say("open", e.what());
            return 0;
        }
        say("open", "");
        try {
            say("count", std::to_string(db->count("ThirdParty")));
        } catch (const std::exception& e) {
            say("count", std::string("error ") + e.what());
        }
        try {
            say("list", std::to_string(db->find<ThirdParty>({}).size()));
        } catch (const std::exception& e) {
            say("list", std::string("error ") + e.what());
        }
        std::string indexes;
        for (const auto& c : companyCollections()) {
            try {
                indexes += db->checkIndexes(c->name);
            } catch (const std::exception& e) {
                indexes += std::string("error ") + e.what();
            }
        }
        say("indexes", indexes);
        return 0;
    }
    auto db = ObjectDb::open(argv[1], "crash", companyCollections());
    if (mode == "hold") {
        std::printf("1\n");
        std::fflush(stdout);
        for (;;) pause();
    }
    if (mode == "read") {
        LookupCode code;
        db->put(code);
        for (int64_t reads = 1;; ++reads) {
            if (!db->get<LookupCode>(code.id) || db->count("LookupCode", {}) < 1) return 1;
            if (reads % 100 == 0) {
                std::printf("%lld\n", static_cast<long long>(reads / 100));
                std::fflush(stdout);
            }
        }
    }
    for (int64_t marker = 1;; ++marker) {
        const std::string text = "record " + std::to_string(marker) + std::string(200, 'x');
        const std::string error = db->write([&]() -> std::string {
            LookupCode code;
            code.code = text;
            code.externalIntId = marker;
            code.sysUId = "u" + std::to_string(marker);
            db->put(code);
            if (mode == "unit") {
                User user;
                user.userId = text;
                user.externalIntId = marker;
                db->put(user);
                Item item;
                item.itemId = text;
                item.externalIntId = marker;
                item.salePrice = static_cast<double>(marker) / 100;
                db->put(item);
                // A row of one of three documents, and the row of the unit before changed in the
                // values its document's walk carries.
                DocRow row;
                row.doc_id = marker % 3 + 1;
                row.rowOrder = marker;
                row.amount = static_cast<double>(marker);
                row.externalIntId = marker;
                db->put(row);
                for (int64_t id : db->ids("DocRow", ObjectDbQuery::walk(IndexRange::equalTo(
                                                        "externalIntId", {DynValue(marker - 1)})))) {
                    auto before = db->get<DocRow>(id);
                    if (!before) return "the row before is gone";
                    before->amount += 0.5;
                    before->deleted = !before->deleted;
                    db->put(*before);
                }
            }
            return "";
        });
        if (!error.empty()) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        std::printf("%lld\n", static_cast<long long>(marker));
        std::fflush(stdout);
    }
}
