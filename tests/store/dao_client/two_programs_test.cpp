// Two programs on one company folder (a second window, the headless sending beside the window):
// a second program (tests/child/two_programs_child) saves into the folder that the test has open,
// on the run's engine. A save of a copy read before another save changed its record is refused
// with its text and the fresh one kept; business ids stay unique whatever number of programs make
// them at once.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/item.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/unit_of_work.h"
#include "store/services/save_conflict.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

constexpr auto kChildLimit = std::chrono::seconds(120);

// The second program, started on the folder: it says READY once the folder is open and saves
// when told to go.
class SecondProgram {
public:
    SecondProgram(bool objectDb, const std::vector<std::string>& args) {
        int out[2];
        int in[2];
        if (pipe(out) != 0 || pipe(in) != 0) return;
        std::vector<std::string> all = {"two_programs_child", objectDb ? "objectdb" : "sqlite"};
        all.insert(all.end(), args.begin(), args.end());
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            dup2(in[0], STDIN_FILENO);
            close(out[0]);
            close(out[1]);
            close(in[0]);
            close(in[1]);
            std::vector<char*> argv;
            for (std::string& a : all) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(NESKA_TWO_PROGRAMS_CHILD, argv.data());
            _exit(127);
        }
        close(out[1]);
        close(in[0]);
        out_ = out[0];
        in_ = in[1];
    }
    ~SecondProgram() {
        if (pid_ > 0 && status_ < 0) {
            ::kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) close(out_);
        if (in_ >= 0) close(in_);
    }
    SecondProgram(const SecondProgram&) = delete;
    SecondProgram& operator=(const SecondProgram&) = delete;

    // Waits until the folder is open in it.
    bool ready() { return readUntil("READY\n"); }
    void go() {
        const char line[] = "go\n";
        ASSERT_EQ(write(in_, line, sizeof line - 1), static_cast<ssize_t>(sizeof line - 1));
    }
    // Waits for its end: its exit status (-1 when it ended otherwise or not in time).
    int finish() {
        readUntil("");
        if (pid_ <= 0) return -1;
        int status = 0;
        waitpid(pid_, &status, 0);
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return status_;
    }
    const std::string& output() const { return text_; }

private:
    // Reads its output until it holds `wanted` (its end for an empty one), within the limit.
    bool readUntil(const std::string& wanted) {
        const auto until = std::chrono::steady_clock::now() + kChildLimit;
        char buffer[256];
        while (wanted.empty() || text_.find(wanted) == std::string::npos) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0 || out_ < 0) return false;
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            const ssize_t n = read(out_, buffer, sizeof buffer);
            if (n <= 0) return wanted.empty();
            text_.append(buffer, static_cast<size_t>(n));
        }
        return true;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int in_ = -1;
    int status_ = -1;
    std::string text_;
};

class TwoProgramsTest : public test::FolderTest {
protected:
    Item storedItem() {
        Item item;
        item.itemId = "SHARED";
        item.names = {"Shared item"};
        item.sysUId = "uid-shared-item";
        EXPECT_EQ(ItemLDAO::justSaveSync(item), "");
        return item;
    }
    static Item read(const std::string& code) {
        const std::optional<Item> item = must(ItemLDAO::getByItemIdSync(code));
        EXPECT_TRUE(item);
        return item.value_or(Item{});
    }
    static std::string refusal() { return TS::l(kChangedElsewhere); }
};

TEST_F(TwoProgramsTest, AStaleSaveIsRefusedWithItsTextAndTheFreshOneKept) {
    storedItem();
    Item mine = read("SHARED");

    SecondProgram other(onObjectDb(), {"supplier", "SHARED", "B-fresh"});
    ASSERT_TRUE(other.ready()) << other.output();
    other.go();
    ASSERT_EQ(other.finish(), 0) << other.output();
    EXPECT_EQ(read("SHARED").supplierReference, "B-fresh");

    // The copy read before the other program's save would put its supplier reference back.
    mine.comment = "A-note";
    EXPECT_EQ(ItemLDAO::justSaveSync(mine), refusal());
    Item stored = read("SHARED");
    EXPECT_EQ(stored.supplierReference, "B-fresh");
    EXPECT_FALSE(stored.comment.has_value() && !stored.comment->empty());

    // A copy read again saves, and keeps both changes; saved again, it is still its record.
    Item fresh = read("SHARED");
    fresh.comment = "A-note";
    EXPECT_EQ(ItemLDAO::justSaveSync(fresh), "");
    fresh.names = {"Shared item, renamed"};
    EXPECT_EQ(ItemLDAO::justSaveSync(fresh), "");
    stored = read("SHARED");
    EXPECT_EQ(stored.supplierReference, "B-fresh");
    EXPECT_EQ(stored.comment.value_or(""), "A-note");
    EXPECT_EQ(stored.names.at(0), "Shared item, renamed");

    // A stale copy that writes nothing changes nothing: its save goes on as before.
    Item unchanged = read("SHARED");
    SecondProgram again(onObjectDb(), {"supplier", "SHARED", "B-again"});
    ASSERT_TRUE(again.ready()) << again.output();
    again.go();
    ASSERT_EQ(again.finish(), 0) << again.output();
    unchanged.supplierReference = "B-again";
    EXPECT_EQ(ItemLDAO::justSaveSync(unchanged), "");
    EXPECT_EQ(read("SHARED").supplierReference, "B-again");
}

TEST_F(TwoProgramsTest, TwoCopiesInOneProgramAreKeptApartAndARolledBackSaveLeavesTheCopySaveable) {
    storedItem();
    Item first = read("SHARED");
    Item second = read("SHARED");
    first.supplierReference = "first";
    ASSERT_EQ(ItemLDAO::justSaveSync(first), "");
    second.comment = "second";
    EXPECT_EQ(ItemLDAO::justSaveSync(second), refusal());
    EXPECT_EQ(read("SHARED").supplierReference, "first");

    // A save inside a unit of work that is then rolled back: the copy still holds the record as
    // stored, and saves.
    const std::string e = UnitOfWork::run([&]() -> std::string {
        first.comment = "rolled back";
        if (std::string s = ItemLDAO::justSaveSync(first); !s.empty()) return s;
        return "refused by the test";
    });
    EXPECT_EQ(e, "refused by the test");
    EXPECT_FALSE(read("SHARED").comment.value_or("") == "rolled back");
    first.comment = "kept";
    EXPECT_EQ(ItemLDAO::justSaveSync(first), "");
    EXPECT_EQ(read("SHARED").comment.value_or(""), "kept");
}

TEST_F(TwoProgramsTest, TwoProgramsSavingTheirOwnFieldFromFreshReadsLoseNoUpdate) {
    constexpr int kRounds = 80;
    storedItem();
    SecondProgram other(onObjectDb(), {"rounds", "SHARED", std::to_string(kRounds)});
    ASSERT_TRUE(other.ready()) << other.output();
    other.go();
    int refused = 0;
    for (int round = 1; round <= kRounds; ++round) {
        for (int attempt = 0;; ++attempt) {
            ASSERT_LT(attempt, 1000);
            Item item = read("SHARED");
            item.comment = "A-" + std::to_string(round);
            const std::string e = ItemLDAO::justSaveSync(item);
            if (e.empty()) break;
            ASSERT_EQ(e, refusal());
            ++refused;
        }
    }
    ASSERT_EQ(other.finish(), 0) << other.output();
    const Item stored = read("SHARED");
    EXPECT_EQ(stored.supplierReference, "B-" + std::to_string(kRounds));
    EXPECT_EQ(stored.comment.value_or(""), "A-" + std::to_string(kRounds));
    std::cout << "refused here " << refused << ", there: " << other.output() << std::endl;
}

TEST_F(TwoProgramsTest, BusinessIdsAreUniqueOverThousandsOfSavesFromTwoPrograms) {
    constexpr int kEach = 1500;
    Doc doc;
    doc.docId = "IDS1";
    doc.journalId = "VF";
    doc.journalType = "CI";
    doc.number = 1;
    doc.sysUId = "uid-ids-doc";
    ASSERT_EQ(DocLDAO::justSaveSync(doc), "");

    SecondProgram other(onObjectDb(), {"rows", std::to_string(doc.id), std::to_string(kEach)});
    ASSERT_TRUE(other.ready()) << other.output();
    other.go();
    for (int i = 0; i < kEach; ++i) {
        DocRow row;
        row.doc_id = doc.id;
        row.rowOrder = kEach + i + 1;
        row.docRowId = SessionService::getId();
        row.sysUId = SessionService::sysUId();
        row.name = "parent row";
        ASSERT_EQ(DocRowLDAO::justSaveSync(row), "");
    }
    ASSERT_EQ(other.finish(), 0) << other.output();

    const std::vector<DocRow> rows = must(DocRowLDAO::getListOfDocSync(doc));
    ASSERT_EQ(rows.size(), static_cast<size_t>(2 * kEach));
    std::set<std::string> ids;
    int fromChild = 0;
    for (const DocRow& row : rows) {
        ids.insert(row.docRowId);
        EXPECT_EQ(StringTools::length(row.docRowId), 10) << row.docRowId;
        EXPECT_EQ(row.docRowId.substr(0, 2), "AC");
        if (row.name == "child row") ++fromChild;
    }
    EXPECT_EQ(fromChild, kEach);
    EXPECT_EQ(ids.size(), static_cast<size_t>(2 * kEach)) << "ids given twice";
}

}  // namespace
}  // namespace neska
