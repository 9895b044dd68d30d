// Texts from outside nested or expanded far past any real one: a server's page, a layout, a request
// to the stand-in, a layout's define lines. Each case runs in a child process with its memory and
// processor time limited; each must end with an error text, nothing of the text stored, the
// memory within the limit, and the program (or the stand-in) still answering the next request.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/services/background_worker.h"
#include "base/services/http_client.h"
#include "base/services/session_service.h"
#include "logic/layout/layout_template.h"
#include "logic/services/sync_service_import.h"
#include "screens/simple_form_generator/layout_designer/layout_designer_state.h"
#include "store/dao/base_dao.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/synchronization_ldao.h"
#include "support/doc_fixture.h"
#include "support/ended_run.h"
#include "support/limited_child.h"
#include "support/must.h"
#include "support/rest_server.h"

namespace neska {
namespace {

constexpr long kLimitMb = 256;

enum class Via { import, layoutFile, standInList, standInFilter, deepDefine, pastedDefine };

// The second record of a hostile server page or posted list, after a sound first one.
enum class Page { nested, infinite, notANumber, cutShort, tensOfMegabytes };

struct Hostile {
    const char* name;
    Via via;
    Page page;
    std::string expected;  // a part of the error text (its line breaks as blanks)
    const char* stored;    // what of the hostile text is kept
    const char* next;      // the answer to a sound request after it
};

const std::vector<Hostile>& cases() {
    static const std::vector<Hostile> all = {
        {"a server page with a record nested 100,000 deep", Via::import, Page::nested,
         "status 3: The server's answer is nested more than 512 levels deep", "0 journals", "status 2 , 1 journals"},
        // The variables of a layout whose elements cannot be read are kept: none reaches a page.
        {"a layout nested 100,000 deep", Via::layoutFile, Page::nested,
         "Error in the PDF template 'deep.layout': The layout nests lists and maps more than 200 levels deep",
         "0 elements 1 variables", "1 elements"},
        {"a server page with an id of 1e309", Via::import, Page::infinite,
         "status 3: The server's answer holds a number beyond what a number can hold", "0 journals",
         "status 2 , 1 journals"},
        {"a server page with an id of NaN", Via::import, Page::notANumber,
         "status 3: The server's answer is not valid JSON", "0 journals", "status 2 , 1 journals"},
        {"a server page cut short", Via::import, Page::cutShort,
         "status 3: The server's answer is not valid JSON", "0 journals", "status 2 , 1 journals"},
        {"a server page with a name of 80 MB", Via::import, Page::tensOfMegabytes,
         "status 3: The server's answer of 80 MB is too large to read in the memory left", "0 journals",
         "status 2 , 1 journals"},
        {"a list posted to the stand-in nested 100,000 deep", Via::standInList, Page::nested,
         "400 Exception: the body is nested more than 512 levels deep", "0 journals", "200, 1 journals"},
        {"a list posted to the stand-in with an id of 1e309", Via::standInList, Page::infinite,
         "400 Exception: the body is not valid JSON", "0 journals", "200, 1 journals"},
        {"a list posted to the stand-in with an id of NaN", Via::standInList, Page::notANumber,
         "400 Exception: the body is not valid JSON", "0 journals", "200, 1 journals"},
        {"a list posted to the stand-in cut short", Via::standInList, Page::cutShort,
         "400 Exception: the body is not valid JSON", "0 journals", "200, 1 journals"},
        {"a list posted to the stand-in with a name of 40 MB", Via::standInList, Page::tensOfMegabytes,
         "500 Exception: the request could not be served: std::bad_alloc", "0 journals", "200, 1 journals"},
        {"a filter of 200,000 nested parentheses", Via::standInFilter, Page::nested,
         "400 Exception: Invalid filter: the filter is nested more than 512 levels deep", "-", "200"},
        // The document output reads the element list from the first "[" on, here the define's.
        {"a define nested 100,000 deep", Via::deepDefine, Page::nested,
         "The define 'deep' nests lists and maps more than 200 levels deep, more than a page can show | Error in the PDF "
         "template 'defined.layout': The layout nests lists and maps more than 200 levels deep",
         "0 elements 0 variables", "1 elements "},
        {"a 16 KB define pasted 131,072 times", Via::pastedDefine, Page::nested,
         "The layout's defines expand to more than 8 MB | Error in the PDF template 'defined.layout': The layout's "
         "defines expand to more than 8 MB",
         "0 elements 1 variables", "1 elements "},
    };
    return all;
}

// A value nested levels deep: objects holding a list holding an object ...
std::string nested(int levels) {
    std::string out;
    out.reserve(static_cast<size_t>(levels) * 8);
    for (int k = 0; k < levels; ++k) out += k % 2 ? "[" : "{\"a\":";
    out += "1";
    for (int k = levels; k-- > 0;) out += k % 2 ? "]" : "}";
    return out;
}

std::string journalJson(const std::string& code, int64_t sqlid, const std::string& extra = "") {
    return R"({"sqlid":)" + std::to_string(sqlid) + R"(,"jnl":")" + code + R"(","type":"CI","name":"server )" + code +
           R"(","uuid":"uuid-)" + code + R"(","s_moduid":"ZZ01")" + extra + "}";
}

// The records of a hostile page or list: a sound one, then the hostile one (a text of megabytes
// for Page::tensOfMegabytes).
std::string hostileRecords(Page page, std::size_t megabytes = 40) {
    const std::string sound = journalJson("PAGE1", 1) + ",";
    auto withId = [](const std::string& id) {
        std::string j = journalJson("PAGE2", 2);
        j.replace(j.find("\"sqlid\":2"), 9, "\"sqlid\":" + id);
        return j;
    };
    switch (page) {
    case Page::nested: return sound + journalJson("PAGE2", 2, R"(,"name2":)" + nested(100'000));
    case Page::infinite: return sound + withId("1e309");
    case Page::notANumber: return sound + withId("NaN");
    case Page::cutShort: return sound + journalJson("PAGE2", 2).substr(0, 30);
    case Page::tensOfMegabytes:
        return sound + journalJson("PAGE2", 2, R"(,"name2":")" + std::string(megabytes << 20, 'x') + "\"");
    }
    return sound;
}

// A layout of one element; the define lines before it.
std::string layoutText(const std::string& defines, const std::string& element) { return defines + "\n[" + element + "]"; }

// The child's side: one hostile text, sent through the program's own readers with the memory limited.
class HostileInputChild : public test::RestFolderTest {
protected:
    void SetUp() override {
        if (test::childCase() < 0) GTEST_SKIP() << "run by HostileInputTest in a child process";
        set_ = true;
        RestFolderTest::SetUp();
        rest.addTable("jnl");
        SyncServiceImport::setLastSyncMessage("");
    }
    void TearDown() override {
        if (!set_) return;
        BackgroundWorker::waitAll();
        RestFolderTest::TearDown();
    }

    static int64_t journals() { return test::must(JournalLDAO::countAllSync()); }
    HttpResponse post(const std::string& path, const std::string& body) const {
        return HttpClient::post(rest.baseUrl() + path, body, BaseDAO::headers(SessionService::apiParam()));
    }
    static std::string answerOf(const HttpResponse& r) { return std::to_string(r.statusCode) + " " + r.body.substr(0, 300); }

    bool set_ = false;
};

TEST_F(HostileInputChild, RunsOneCase) {
    const Hostile& c = cases().at(static_cast<size_t>(test::childCase()));
    std::string answer;  // the hostile text's error
    std::string next;    // the answer to a sound request after it
    std::string stored;  // what of the hostile text was kept
    switch (c.via) {
    case Via::import: {
        // A folder that has imported before: the run goes to the import worker.
        test::storeJournal("VF", "CI");
        rest.setTableAnswer("jnl", 2, 2);
        // Read whole, a page of 40 MB still fits in the child's memory: twice that does not.
        rest.answerGet("jnl", "[" + hostileRecords(c.page, 80) + "]");
        test::limitThisChild({.memoryMb = kLimitMb});
        const Synchronization run = test::endedRun(SyncServiceImport::importAll(true));
        answer = "status " + std::to_string(run.status) + ": " + run.errorMessage;
        stored = std::to_string(journals() - 1) + " journals";
        rest.answerGet("jnl", "[" + journalJson("PAGE1", 1) + "]");
        const Synchronization again = test::endedRun(SyncServiceImport::importAll(true));
        next = "status " + std::to_string(again.status) + " " + again.errorMessage + ", " + std::to_string(journals() - 1) + " journals";
        break;
    }
    case Via::layoutFile: {
        test::storeJournal("VF", "CI");
        const Doc doc = test::storeDoc("VF", "CI");
        const std::string text = layoutText("define h = 12", nested(100'000));
        test::limitThisChild({.memoryMb = kLimitMb});
        answer = DocLDAO::createPdfWithTemplateFile(doc, text, "deep.layout");
        const TemplateParseResult read = InvoiceCanvasBuilder::parseInvoiceTemplateWithVariables(text);
        stored = std::to_string(read.invoiceData.size()) + " elements " + std::to_string(read.variables.size()) + " variables";
        next = std::to_string(InvoiceCanvasBuilder::parseInvoiceTemplate(layoutText("define h = 12", R"({"type":"emptySpace","height":@h})")).size()) + " elements";
        break;
    }
    case Via::standInList: {
        test::limitThisChild({.memoryMb = kLimitMb});
        answer = answerOf(post("jnl/list?safe=true", "[" + hostileRecords(c.page) + "]"));
        stored = std::to_string(rest.tables().live("jnl").size()) + " journals";
        next = std::to_string(post("jnl/list?safe=true", "[" + journalJson("SOUND", 0) + "]").statusCode) + ", " +
               std::to_string(rest.tables().live("jnl").size()) + " journals";
        break;
    }
    case Via::standInFilter: {
        const std::string filter = std::string(200'000, '(') + "[SQLID] > 0" + std::string(200'000, ')');
        test::limitThisChild({.memoryMb = kLimitMb});
        answer = answerOf(post("tablelastsync", R"([{"tableName":"jnl","changeTrackingVersion":0,"filter":")" + filter + R"("}])"));
        stored = "-";
        const HttpResponse sound = post("tablelastsync", R"x([{"tableName":"jnl","changeTrackingVersion":0,"filter":"(([SQLID] > 0))"}])x");
        next = std::to_string(sound.statusCode);
        break;
    }
    case Via::deepDefine:
    case Via::pastedDefine: {
        std::string text;
        if (c.via == Via::deepDefine) {
            text = layoutText("define deep = " + nested(100'000), R"({"type":"text","text":"x"})");
        } else {
            text = "define big = {\"type\":\"text\",\"text\":\"" + std::string(16 * 1024, 'x') + "\"}\n[";
            for (int k = 0; k < 131'072; ++k) text += k ? ",@big" : "@big";
            text += "]";
        }
        test::storeJournal("VF", "CI");
        const Doc doc = test::storeDoc("VF", "CI");
        test::limitThisChild({.memoryMb = kLimitMb});
        // Read by the designer, then by the document output.
        LayoutDesignerState designer;
        designer.setUp(text);
        answer = designer.loadError + " | " + DocLDAO::createPdfWithTemplateFile(doc, text, "defined.layout");
        stored = std::to_string(designer.invoiceData->items.size()) + " elements " + std::to_string(designer.variables.size()) + " variables";
        LayoutDesignerState sound;
        sound.setUp(layoutText("define h = 12", R"({"type":"emptySpace","height":@h})"));
        next = std::to_string(sound.invoiceData->items.size()) + " elements " + sound.loadError;
        break;
    }
    }
    test::childSay("ANSWER", answer);
    test::childSay("STORED", stored);
    test::childSay("NEXT", next);
    test::childSay("GREW-MB", std::to_string(test::childGrowthMb()));
}

// Every hostile text of the table, each in a child process of its own: the child ends normally
// with the text's error, keeps nothing of it, stays within its memory, and answers the sound
// request that follows.
TEST(HostileInputTest, NestedOrExpandedTextsEndWithAnErrorAndTheProgramStillAnswers) {
    for (size_t k = 0; k < cases().size(); ++k) {
        const Hostile& c = cases()[k];
        SCOPED_TRACE(c.name);
        const test::ChildOutcome o = test::runChildCase("HostileInputChild.RunsOneCase", static_cast<int>(k));
        EXPECT_TRUE(o.endedNormally()) << o.how();
        if (!o.endedNormally()) {
            std::printf("%-52s %s\n", c.name, o.how().substr(0, o.how().find(':')).c_str());
            continue;
        }
        const std::string answer = o.said("ANSWER");
        EXPECT_NE(answer.find(c.expected), std::string::npos) << answer;
        EXPECT_EQ(o.said("STORED"), c.stored);
        EXPECT_EQ(o.said("NEXT"), c.next);
        const long grew = std::atol(o.said("GREW-MB").c_str());
        // A text of tens of megabytes is read until the child's limit ends it; any other stops early.
        const long most = c.page == Page::tensOfMegabytes ? kLimitMb : kLimitMb / 2;
        if (test::memoryLimitsHold()) EXPECT_LT(grew, most) << answer;
        std::printf("%-52s %4ld MB  %s\n", c.name, grew, answer.substr(0, 100).c_str());
    }
}

}  // namespace
}  // namespace neska
