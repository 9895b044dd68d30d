/*
 * Tests the smaller questions the bridge answers about documents: the highest and lowest number
 * per journal, the PDF that the package printed, and the attachments to send. The numbers and
 * attachments are read from DBF tables that each test fills, the PDFs from file names in a folder.
 * Journals and settings live in the app's own store and steer the result, for instance through the
 * layout number or the start date. Folder lookups and read attachments are cached, so the tests
 * clear those caches wherever a change on disk has to be seen.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/tools/date_time.h"
#include "model/om_api/doc.h"
#include "model/om_api/journal.h"
#include "store/dao_client/bridge/dbf_bridge_fixture.h"
#include "store/dao_client/journal_ldao.h"

namespace neska {
namespace {

namespace fs = std::filesystem;
using test::DbfTestRow;

class DbfDocHelpersTest : public test::DbfBridgeTest {
protected:
    // The document exists in memory alone: the helpers under test need just its journal and
    // number.
    static Doc doc(const std::string& jnl, int64_t number) {
        Doc d;
        d.journalId = jnl;
        d.number = number;
        return d;
    }
    // The store is filled through the save of a whole list, here with one journal. Without a
    // company the journal falls under the start date setting that has no prefix.
    static void journal(const std::string& id, const std::string& type, const std::string& company = "") {
        Journal j;
        j.journalId = id;
        j.type = type;
        j.bookingCompany = company;
        std::vector<Journal> list{j};
        ASSERT_EQ(JournalLDAO::justSaveAllSync(list), "");
    }
    void files(const fs::path& dir, const std::vector<std::string>& names) const {
        for (const std::string& n : names) pkg.put(dir / n, "%PDF");
    }
};

TEST_F(DbfDocHelpersTest, HighestAndLowestNumbersPerJournal) {
    EXPECT_EQ(formatDbfDate(DateTime::local(2024, 3, 5)), "{^2024/03/05}");
    EXPECT_TRUE(DbfTools::getJnlMinNumberForPeppol().empty());  // no invoice or credit-note journal

    // FAC numbers are stored out of order, so the result cannot come from the first or last row.
    // Number 99 is marked deleted with "*" and must not become the highest.
    pkg.rows("dochead", {DbfTestRow{{"jnl", std::string("FAC")}, {"number", 3.0}, {"date", std::string("20240105")}},
                         DbfTestRow{{"jnl", std::string("FAC")}, {"number", 12.0}, {"date", std::string("20240301")}},
                         DbfTestRow{{"jnl", std::string("FAC")}, {"number", 7.0}, {"date", std::string("20240215")}},
                         DbfTestRow{{"jnl", std::string("NC")}, {"number", 2.0}, {"date", std::string("20240310")}},
                         DbfTestRow{{"jnl", std::string("BL")}, {"number", 40.0}, {"date", std::string("20240310")}},
                         DbfTestRow{{"*", true}, {"jnl", std::string("FAC")}, {"number", 99.0}}});
    using Numbers = std::map<std::string, int64_t>;
    EXPECT_EQ(DbfTools::getJnlMaxNumber(), (Numbers{{"BL", 40}, {"FAC", 12}, {"NC", 2}}));

    journal("FAC", "CI", "SOC2");
    journal("NC", "CC");
    journal("BL", "CD");
    // A journal's booking company prefixes the setting: FAC belongs to SOC2 and starts on 1
    // February, while NC has no company and uses the plain setting, 1 March.
    setSetting("SOC2_COMPANY_PEPPOL_START_DATE", DynValue(DateTime::local(2024, 2, 1)), true);
    setSetting("COMPANY_PEPPOL_START_DATE", DynValue(DateTime::local(2024, 3, 1)), true);
    EXPECT_EQ(DbfTools::getFilterPeppolStartDate("FAC"), "date >= {^2024/02/01}");
    // FAC 3 of 5 January lies before its start date, so the lowest of 7 and 12 is 7. NC 2 of 10
    // March lies after 1 March and counts. BL is left out because its type CD is neither of the
    // two invoice and credit-note types.
    EXPECT_EQ(DbfTools::getJnlMinNumberForPeppol(), (Numbers{{"FAC", 7}, {"NC", 2}}));

    // A failed run gives empty maps.
    fs::remove(pkg.table("dochead"));
    // The caller gets no error here, so an empty map can mean either no documents or a run that
    // failed.
    EXPECT_TRUE(DbfTools::getJnlMaxNumber().empty());
}

TEST_F(DbfDocHelpersTest, ThePackagesPdfOfADocument) {
    const fs::path pdf = pkg.database() / "PDF";
    EXPECT_EQ(DbfTools::getPdfFromDbf(doc("FAC", 12)), "");  // no folder yet
    // The missing folder was remembered by the lookup above; without the reset the files added
    // next would not be seen.
    DbfTools::resetState();
    // Decoys surround the right file: document 120, layout 2 and a .txt. Names are compared
    // without regard to case, and of R1 and R2 the higher revision wins.
    files(pdf, {"FAC 12 (1).pdf", "fac 12 (1) R1.PDF", "FAC 12 (1) R2.pdf", "FAC 120 (1) R7.pdf", "FAC 12 (2) R8.pdf",
                "FAC 12 (1) R3.txt"});
    EXPECT_EQ(DbfTools::getPdfFromDbf(doc("FAC", 12)), (pdf / "FAC 12 (1) R2.pdf").string());
    // Names compare as text: R9 over R10.
    files(pdf, {"FAC 5 (1) R10.pdf", "FAC 5 (1) R9.pdf"});
    EXPECT_EQ(DbfTools::getPdfFromDbf(doc("FAC", 5)), (pdf / "FAC 5 (1) R9.pdf").string());
    // Without revisions the smallest lower-case name.
    files(pdf, {"FAC 6 (1) b.pdf", "fac 6 (1) A.pdf"});
    // Compared as lower-case text, "a.pdf" comes before "b.pdf"; compared byte by byte, the name
    // in capitals "FAC" would have won. The path returned keeps the spelling on disk.
    EXPECT_EQ(DbfTools::getPdfFromDbf(doc("FAC", 6)), (pdf / "fac 6 (1) A.pdf").string());
    // Document 12 does not take the file of document 120; the layout number is the journal's.
    EXPECT_EQ(DbfTools::getPdfFromDbf(doc("FAC", 120)), (pdf / "FAC 120 (1) R7.pdf").string());
    // The number in brackets is now 2 for this journal, so R8 is chosen, although the layout 1
    // files are still there.
    setSetting("UBL_FAC_LAYOUT", DynValue(int64_t{2}), true);
    EXPECT_EQ(DbfTools::getPdfFromDbf(doc("FAC", 12)), (pdf / "FAC 12 (2) R8.pdf").string());
    EXPECT_EQ(DbfTools::getPdfFromDbf(doc("FAC", 1)), "");

    // The ini file may name the folder; it is found once per login.
    const fs::path other = pkg.database() / "printed";
    // The name carries layout 2, since the setting made above still applies.
    files(other, {"FAC 1 (2).pdf"});
    // Writing the ini file replaces it whole, so DataPath has to be given again. The PDF entry is
    // prefixed with the name of the database it is for.
    pkg.put(pkg.packageFolder() / "LOGISTICS.INI",
            "DataPath=" + pkg.database().parent_path().string() + "/\nacme:PdfPath=" + other.string() + "\n");
    // The PDF folder found earlier is still cached, so the new entry has no effect yet.
    EXPECT_EQ(DbfTools::getPdfFromDbf(doc("FAC", 1)), "");
    // Login and logout drop the caches of the folder, the PDF folder among them.
    CacheService::clear();
    EXPECT_EQ(DbfTools::getPdfDir(), other.string());
    EXPECT_EQ(DbfTools::getPdfFromDbf(doc("FAC", 1)), (other / "FAC 1 (2).pdf").string());
}

TEST_F(DbfDocHelpersTest, TheAttachmentsToSendWithADocument) {
    // The key is the journal padded to 8 characters and the number right-aligned in 8: "FAC" and
    // five blanks, then six blanks and "12".
    EXPECT_EQ(DbfTools::getKeyDocAttachment(doc("FAC", 12)), "FAC           12");
    // For a journal the second half is a "1" padded on the right to 8 characters.
    EXPECT_EQ(DbfTools::getKeyJnlAttachment("FAC"), "FAC     1       ");
    // Parts longer than 8 characters are kept whole, so such a key is longer than 16.
    EXPECT_EQ(DbfTools::getKeyDocAttachment(doc("LONGJOURNAL", 123456789)), "LONGJOURNAL123456789");
    EXPECT_TRUE(DbfTools::isRelativePath("sub/file.pdf"));
    // Drive letters and shares count as absolute although the tests run on a system whose own
    // paths start with "/".
    EXPECT_FALSE(DbfTools::isRelativePath("C:\\docs\\a.pdf"));
    EXPECT_FALSE(DbfTools::isRelativePath("\\\\server\\share\\a.pdf"));

    const fs::path attach = pkg.data() / "ATTACH";
    pkg.put(attach / "terms.pdf", "%PDF");
    const fs::path existing = pkg.database() / "own.pdf";
    pkg.put(existing, "%PDF");
    auto a = [](const std::string& table, const std::string& key, const std::string& path, const std::string& lib,
                bool join = true, const std::string& type = "COMMON") {
        return DbfTestRow{{"table", table}, {"key", key}, {"path", path}, {"lib", lib}, {"join", join}, {"type", type}};
    };
    // Reading for FAC 12 leaves out the row that is not joined, the PRIVATE one and that of
    // document 120: 7 of 10 rows remain. Sending then drops the one without a path and the one
    // that climbs out with "..", which leaves 5.
    pkg.rows("attach", {a("DOCHEAD", "FAC           12", "terms.pdf", "Terms"),
                        a("DOCHEAD", "FAC           12", existing.string(), "Own"),
                        a("DOCHEAD", "FAC           12", "C:\\missing.pdf", "Drive"),
                        a("DOCHEAD", "FAC           12", "\\\\srv\\x.pdf", "Share"),
                        a("DOCHEAD", "FAC           12", "", "No path"),
                        a("DOCHEAD", "FAC           12", "../../escape.pdf", "Escape"),
                        a("DOCHEAD", "FAC           12", "not.pdf", "Not joined", false),
                        a("DOCHEAD", "FAC           12", "other.pdf", "Private", true, "PRIVATE"),
                        a("DOCHEAD", "FAC          120", "x.pdf", "Other document"),
                        a("JNL", "FAC     1", "jnl.pdf", "Journal")});
    const Doc d = doc("FAC", 12);
    DbfTools::readDocAttachmentsToSend(&d);
    EXPECT_EQ(DbfTools::docAttachments().size(), 7u);
    std::vector<std::string> got;
    for (const Attachment& at : DbfTools::getDocAttachmentsToSend(d))
        got.push_back(at.name + "=" + at.path.value_or("") + "|" + at.table + "|" + at.key);
    // Relative paths are resolved against ATTACH, absolute ones are passed on as they stand. No
    // check for existence is made: jnl.pdf and the drive and share paths are listed without a file
    // behind them.
    EXPECT_EQ(got, (std::vector<std::string>{"Terms=" + (attach / "terms.pdf").string() + "|DOCHEAD|FAC           12",
                                             "Own=" + existing.string() + "|DOCHEAD|FAC           12",
                                             "Drive=C:\\missing.pdf|DOCHEAD|FAC           12",
                                             "Share=\\\\srv\\x.pdf|DOCHEAD|FAC           12",
                                             "Journal=" + (attach / "jnl.pdf").string() + "|JNL|FAC     1"}));
    // Without a document every document's rows are read; without a package nothing.
    DbfTools::readDocAttachmentsToSend();
    // Document 120's row now joins the 7, giving 8; the filters on join and type still hold.
    EXPECT_EQ(DbfTools::docAttachments().size(), 8u);
    CacheService::clear();
    EXPECT_TRUE(DbfTools::docAttachments().empty());
    DbfTools::readDocAttachmentsToSend();
    // The rows are in memory at this point, yet without a package name none of them is handed out.
    SessionService::setDbfPackage("");
    EXPECT_TRUE(DbfTools::getDocAttachmentsToSend(d).empty());
}

}  // namespace
}  // namespace neska
