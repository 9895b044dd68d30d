// A child process saves a document of 1,000 rows again and again (its rows, the head's totals and
// its reference in one unit of work) and is killed by SIGKILL at random moments: the document is
// always whole, as the last committed save left it, never a head whose totals miss rows. On both
// engines, on the folder's real databases.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/tools/date_time.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/record_id.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/item.h"
#include "model/om_api/journal.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/inventory_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/unit_of_work.h"
#include "store/objectdb_dao/journal_idao.h"
#include "store/services/store_faults.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

// With quantity 1 and 21 % VAT on each row, this count gives the 1210 per unit of price that the
// test expects as the head's amount to pay.
constexpr int kKilledRows = 1'000;
// Bounds the wait for a child's first announced save, counted afresh for each child.
constexpr auto kKilledChildLimit = std::chrono::seconds(120);

// One document carries its own evidence: the head's reference holds the round number and each
// row's unit price must hold the same number, so a mix of two saves shows up as a difference
// between them.
class DocSaveKilledTest : public test::FolderTest {
protected:
    // Stores the journal, then the head, then the rows, because the rows take doc.id from the
    // saved head. Failures are EXPECTs, so the function still returns a document and the caller
    // checks its id.
    Doc storedDocument() {
        Journal journal;
        journal.journalId = "VF";
        journal.type = "CI";
        journal.sysUId = "uid-killed-jnl";
        EXPECT_EQ(onObjectDb() ? JournalIDAO().justSaveSync(journal) : JournalLDAO::justSaveSync(journal), "");
        Doc doc;
        doc.docId = "KILLED1";
        doc.journalId = "VF";
        doc.journalType = "CI";
        doc.number = 1;
        doc.thirdPartyId = "TP";
        doc.date = DateTime::local(2026, 2, 3, 10, 0);
        // The reference is read back as a number, so it has to be numeric from the start; 0 stands
        // before the first round.
        doc.yourReference = "0";
        doc.sysUId = "uid-killed-doc";
        EXPECT_EQ(DocLDAO::justSaveSync(doc), "");
        std::vector<DocRow> rows;
        for (int i = 0; i < kKilledRows; ++i) {
            DocRow row;
            row.doc_id = doc.id;
            row.rowOrder = i + 1;
            row.docRowId = "KR" + std::to_string(i);
            row.sysUId = "uid-killed-row-" + std::to_string(i);
            row.name = "row " + std::to_string(i);
            row.qty = 1;
            row.vatCode = "21";
            row.vatPc = 21;
            row.date = doc.date;
            row.journalType = doc.journalType;
            row.thirdPartyId = doc.thirdPartyId;
            rows.push_back(std::move(row));
        }
        EXPECT_EQ(DocRowLDAO::justSaveAllSync(rows), "");
        // The totals come after the rows are stored, and the second save of the head stores them
        // with it.
        EXPECT_EQ(DocLDAO::computeTotals(doc), "");
        EXPECT_EQ(DocLDAO::justSaveSync(doc), "");
        return doc;
    }

    // The child on the document, its standard output read through `out`.
    pid_t start(int64_t docId, int& out) const {
        // The strings are built before fork, so that between fork and exec the child makes only
        // async-signal-safe calls and allocates nothing.
        int fds[2];
        if (pipe(fds) != 0) return -1;
        const std::string engine = onObjectDb() ? "objectdb" : "sqlite";
        const std::string id = std::to_string(docId);
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            execl(NESKA_DOC_SAVE_CHILD, "doc_save_child", engine.c_str(), id.c_str(), static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit skips the test process's exit handlers, and the
            // parent then sees end of file without a line and a status of exit code 127.
            _exit(127);
        }
        // The parent has to drop its write end, or its reads would never meet end of file after
        // the child's death.
        close(fds[1]);
        out = fds[0];
        return pid;
    }
    // What the child wrote until `until` (or its end): false when it wrote nothing in time.
    static bool readUntil(int fd, std::string& text, std::chrono::steady_clock::time_point until, bool firstLine) {
        // With firstLine it returns true at the first complete line and false on timeout, end of
        // file or read error. Without it, it collects everything up to end of file or the deadline
        // and returns true.
        char buffer[256];
        for (;;) {
            if (firstLine && text.find('\n') != std::string::npos) return true;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0) return !firstLine;
            pollfd p{fd, POLLIN, 0};
            // A timeout or an interrupted poll goes round again, where the recomputed time left
            // ends the loop.
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) return !firstLine;
            text.append(buffer, static_cast<size_t>(n));
        }
    }
    // Counts only lines closed by a newline, since the kill may cut the last one: "7\n8\n9" gives
    // 8. Without a complete line the result is -1.
    static int64_t lastRound(const std::string& text) {
        int64_t last = -1;
        size_t at = 0;
        for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
            last = std::stoll(text.substr(at, end - at));
        return last;
    }
};

TEST_F(DocSaveKilledTest, ADocumentSaveKilledAtRandomMomentsLeavesTheDocumentWhole) {
    const Doc doc = storedDocument();
    ASSERT_FALSE(isNewRecordId(doc.id));
    // The trace shows the seed on failure, so the same delays can be drawn again, though the
    // child's own timing still varies.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // The same document goes through all the kills, so each child starts from what the previous
    // one left.
    for (int kill = 0; kill < 4; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        int out = -1;
        const pid_t pid = start(doc.id, out);
        ASSERT_GT(pid, 0);
        // Once a first save has committed (a round takes its own time), at a random moment of the next.
        const auto begun = std::chrono::steady_clock::now();
        std::string text;
        const bool saving = readUntil(out, text, begun + kKilledChildLimit, true);
        const auto firstRound = std::chrono::steady_clock::now() - begun;
        if (saving) {
            // The span includes the child's start-up, so the delay may reach past one round: a
            // first line after 300 ms gives a delay from 0 to 300 ms.
            std::uniform_int_distribution<int64_t> at(0, std::chrono::duration_cast<std::chrono::microseconds>(firstRound).count());
            std::this_thread::sleep_for(std::chrono::microseconds(at(random)));
        }
        ::kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        // Lines written before the kill stay in the pipe after the child is gone, and they are
        // needed to know the last announced round.
        readUntil(out, text, std::chrono::steady_clock::now() + std::chrono::seconds(5), false);
        close(out);
        // The assertions wait until the child is reaped and the pipe closed, so a failure leaves
        // neither behind.
        ASSERT_TRUE(saving) << "the child saved nothing; its status " << status;
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

        // As the last committed save left it: the round it announced, or the one after.
        const std::optional<Doc> head = must(DocLDAO::getSync(doc.id));
        ASSERT_TRUE(head);
        const int64_t round = std::stoll(head->yourReference);
        const int64_t announced = lastRound(text);
        // A kill can fall between the commit and its announcement: after an announced 7 the head
        // may hold 7 or 8.
        EXPECT_TRUE(round == announced || round == announced + 1) << round << " after " << announced;
        const std::vector<DocRow> rows = must(DocRowLDAO::getListOfDocSync(*head));
        ASSERT_EQ(rows.size(), static_cast<size_t>(kKilledRows));
        // Counting the differing rows gives one message instead of up to a thousand.
        int differ = 0;
        for (const DocRow& row : rows)
            if (row.unitPrice != static_cast<double>(round)) ++differ;
        EXPECT_EQ(differ, 0) << "rows of another save than the head's round " << round;
        // 1,000 rows at the round's price plus 21 %: round 3 gives 3,000 + 630 = 3,630.
        EXPECT_EQ(head->amountToPay, NumericTools::round2(1210.0 * static_cast<double>(round)));
        // Totals are recomputed on a copy, keeping the stored amount for comparison.
        Doc again = *head;
        ASSERT_EQ(DocLDAO::computeTotals(again), "");
        EXPECT_EQ(again.amountToPay, head->amountToPay);
    }
}

// The head, its rows and their stock moves are one transaction on either engine: a refused last
// row leaves none of them, and the same save without the refusal stores them all.
TEST_F(DocSaveKilledTest, AHeadItsRowsAndTheirStockAreOneTransactionARefusedLastRowLeavesNothing) {
    // Saved outside the unit of work, so the item outlives the refused delivery and serves the
    // second one.
    Item item;
    item.itemId = "X";
    item.names = {"X"};
    item.stockMethod = 1;
    item.sysUId = "uid-unit-item";
    ASSERT_EQ(ItemLDAO::justSaveSync(item), "");
    auto saveDelivery = [](Doc& doc) {
        return UnitOfWork::run([&]() -> std::string {
            // Starts from a fresh document, so an id given during the refused attempt isn't
            // carried into the next save.
            doc = Doc();
            doc.docId = "UNIT1";
            doc.journalId = "VL";
            doc.journalType = "CD";
            doc.number = 1;
            doc.sysUId = "uid-unit-doc";
            if (std::string e = DocLDAO::justSaveSync(doc); !e.empty()) return e;
            // The refused name comes last, so the head and two rows with stock have already been
            // saved when the error arrives.
            for (const char* name : {"first", "second", "third"}) {
                DocRow row;
                row.doc_id = doc.id;
                row.docRowId = std::string("UR-") + name;
                row.sysUId = std::string("uid-unit-") + name;
                row.name = name;
                row.itemId = "X";
                row.qty = 2;
                row.warehouseCode = "W1";
                if (std::string e = DocRowLDAO::justSaveWithStockSync(row, doc); !e.empty()) return e;
            }
            return std::string();
        });
    };
    StoreFaults::failPuts("DocRow", "refused here", StoreFaults::Put::any,
                          [](const BaseConvert& r) { return static_cast<const DocRow&>(r).name == "third"; });
    Doc doc;
    EXPECT_NE(saveDelivery(doc).find("refused here"), std::string::npos);
    // The fault would otherwise refuse the second delivery too.
    StoreFaults::clear();
    EXPECT_EQ(must(DocLDAO::countAll()), 0);
    EXPECT_EQ(must(DocRowLDAO::countAll()), 0);
    EXPECT_EQ(must(InventoryLDAO::getByItemColorWarehouseBatchSerial("X", "", "W1", "")).stockQty, 0.0);

    ASSERT_EQ(saveDelivery(doc), "");
    EXPECT_EQ(must(DocLDAO::countAll()), 1);
    EXPECT_EQ(must(DocRowLDAO::countSync(doc)), 3);
    // Three rows of 2 leave the stock at -6; moves surviving from the refused attempt would take
    // it lower.
    EXPECT_EQ(must(InventoryLDAO::getByItemColorWarehouseBatchSerial("X", "", "W1", "")).stockQty, -6.0);
}

}  // namespace
}  // namespace neska
