/*
 * Checks that an export survives its process being killed between the server's commit and the
 * answer. The test stores unsent records in the folder, starts a helper program as a child process
 * and kills it from inside the server's handling of its post. A second run on the same folder must
 * then finish by itself. Afterwards the server's records are counted by uuid, and the local ones
 * are read back to compare ids. Two atomics carry the hand-over between the test's thread and the
 * server's callback.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "base/services/cache_service.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_payment_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "support/doc_fixture.h"
#include "support/must.h"
#include "support/rest_docrowpay.h"
#include "support/rest_server.h"

namespace neska {
namespace {

using test::must;
using Failure = test::RestServer::Failure;

// Bounds the waits for the helper program; far above what a run takes.
constexpr auto kChildLimit = std::chrono::seconds(120);

class PostKilledTest : public test::RestFolderTest {
protected:
    // The tables must exist before the helper posts to them. Journal VF is stored here because the
    // documents and payments of the second case refer to it.
    void SetUp() override {
        RestFolderTest::SetUp();
        rest.addTable("jnl");
        test::installDocRowPay(rest);
        test::storeJournal("VF", "CI");
    }

    // Starts the helper program on the folder; its pid.
    pid_t start(const std::string& code) {
        // Built before the fork: in the child of a process with several threads only
        // async-signal-safe calls are allowed until the exec, and building strings allocates
        // memory.
        const std::string base = rest.baseUrl();
        const std::string token = kToken;
        const pid_t pid = fork();
        if (pid == 0) {
            execl(NESKA_POST_EXPORT_CHILD, "post_export_child", base.c_str(), token.c_str(), code.c_str(),
                  static_cast<char*>(nullptr));
            // Reached only if execl failed. _exit skips the atexit handlers and stream buffers
            // inherited from the test process; 127 then fails the caller's status checks, being
            // neither a SIGKILL nor an exit with 0.
            _exit(127);
        }
        return pid;
    }
    // Its wait status once it ended; killed (and failed) when it outlives the limit.
    static int reap(pid_t pid) {
        int status = 0;
        const auto until = std::chrono::steady_clock::now() + kChildLimit;
        // WNOHANG gives 0 while the child still runs, so the loop can enforce the limit, which a
        // blocking waitpid could not.
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) {
                kill(pid, SIGKILL);
                // After SIGKILL the blocking wait collects the child, so that no zombie stays
                // behind.
                waitpid(pid, &status, 0);
                ADD_FAILURE() << "the helper program did not end";
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return status;
    }
    // Each uuid the table holds (live) with how many records.
    std::map<std::string, int> copies(const std::string& table) {
        std::map<std::string, int> out;
        // A record without a uuid counts under the empty string. A count of 2 means that two
        // records share one uuid.
        for (const auto& s : rest.tables().live(table)) ++out[s.data.value("uuid", std::string())];
        return out;
    }
};

// The program is killed after the server stored its post and before it read the answer; the
// next run finds what the server holds, so every record is there once and here has its id.
TEST_F(PostKilledTest, AProgramKilledBeforeTheAnswerStoresNothingTwice) {
    struct Case {
        const char* code;  // what the helper posts
        const char* route;
        // The first table is the one that holds the records whose ids are collected below.
        std::vector<const char*> tables;
    };
    for (const Case& c : {Case{"jnl", "jnl", {"jnl"}},
                          Case{"docrowpay", "docrowpay/list", {"dochead", "docdet", "docpay"}}}) {
        SCOPED_TRACE(c.code);
        std::vector<int64_t> ids;  // of the journals or documents posted
        if (std::string(c.code) == "jnl") {
            for (const char* code : {"KA", "KB"}) {
                Journal j = must(JournalLDAO::create());
                j.journalId = code;
                j.type = "CI";
                j.name = code;
                ASSERT_EQ(JournalLDAO::save(j), "");
                ids.push_back(j.id);
            }
        } else {
            for (int d = 0; d < 2; ++d) {
                Doc doc = test::storeDoc("VF", "CI", "", "", "K" + std::to_string(d));
                doc.isToSynchronize = true;
                ASSERT_EQ(DocLDAO::justSaveSync(doc), "");
                ids.push_back(doc.id);
                // The payment carries the id of the stored document, and the row is built from it,
                // so the document has to be saved first.
                DocRow row = must(DocRowLDAO::newWithDoc(doc));
                row.itemId = "IT";
                row.qty = 1;
                ASSERT_EQ(DocRowLDAO::justSaveSync(row), "");
                DocPayment pay = must(DocPaymentLDAO::create());
                pay.doc_id = doc.id;
                pay.journalId = "VF";
                pay.amount = 3;
                ASSERT_EQ(DocPaymentLDAO::justSaveSync(pay), "");
            }
        }

        // Stays 0 until start() has returned, as the post may arrive before this thread knows the
        // pid. The callback spins on it and so has to run on another thread.
        std::atomic<pid_t> child{0};
        std::atomic<bool> reaped{false};
        // onlyFor(1) limits the failure to the first post, so the second run gets a normal answer.
        rest.failRoute("POST", c.route, Failure::commitThenDrop([&child, &reaped] {
                                            while (child.load() == 0) std::this_thread::yield();
                                            kill(child.load(), SIGKILL);
                                            // No answer leaves before the program is gone.
                                            const auto until = std::chrono::steady_clock::now() + kChildLimit;
                                            while (!reaped.load() && std::chrono::steady_clock::now() < until)
                                                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                        }).onlyFor(1));
        const pid_t first = start(c.code);
        ASSERT_GT(first, 0);
        child = first;
        const int killed = reap(first);
        // Set only after the child has been collected; this releases the callback, which has held
        // the server back until now.
        reaped = true;
        // An exit of its own, even with 0, fails here: the kill would have missed the moment under
        // test, and the rest would prove nothing.
        ASSERT_TRUE(WIFSIGNALED(killed) && WTERMSIG(killed) == SIGKILL) << "status " << killed;
        // Shows that the commit came before the kill. With empty tables the second run would
        // simply be a first post.
        for (const char* table : c.tables) EXPECT_FALSE(copies(table).empty()) << table;

        const int done = reap(start(c.code));
        ASSERT_TRUE(WIFEXITED(done)) << "status " << done;
        EXPECT_EQ(WEXITSTATUS(done), 0);

        // The helper changed the folder from another process, so values cached in this one could
        // hide the new ids.
        CacheService::clear();
        for (const char* table : c.tables)
            for (const auto& [uuid, count] : copies(table)) EXPECT_EQ(count, 1) << table << " " << uuid;
        // Two records were prepared, so two uuids are expected; together with the counts of 1
        // above, nothing was lost or doubled.
        EXPECT_EQ(copies(c.tables[0]).size(), ids.size());
        for (int64_t id : ids) {
            // Assigning a journal or document keeps just its BaseOM part, enough for the checks
            // both cases share. The document's number is therefore checked before the assignment.
            BaseOM here;
            if (std::string(c.code) == "jnl") {
                here = must(JournalLDAO::get(id)).value();
            } else {
                const Doc d = must(DocLDAO::getSync(id)).value();
                EXPECT_GT(d.number, 0);
                here = d;
            }
            EXPECT_FALSE(here.isToSynchronize) << id;
            ASSERT_GT(here.externalIntId, 0) << id;
            EXPECT_EQ(rest.tables().find(c.tables[0], here.externalIntId)->data["uuid"], here.sysUId);
        }
    }
}

}  // namespace
}  // namespace neska
