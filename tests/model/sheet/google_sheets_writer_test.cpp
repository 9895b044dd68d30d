/*
 * Runs the Google Sheets writer against a fake of Drive, Sheets and the token service on a local
 * HTTPS server. A write looks up or makes the folder "neska", then "stat" inside it, then makes a
 * spreadsheet there and puts the values into it. The fake records each of these as a named step,
 * and the tests inject a fault or a pause at a step and check which requests followed. They cover
 * token renewal, refused replies, timeouts, cancelling, the JSON of the cells and keeping secrets
 * out of the log.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "logic/services/settings/saved_google_sign_in.h"
#include "logic/services/settings/settings_email.h"
#include "model/sheet/google_sheets_writer.h"
#include "support/comma_locale.h"
#include "support/folder_test.h"
#include "support/local_http_server.h"
#include "support/temp_dir.h"
#include "support/test_ca.h"

namespace neska {
namespace google_sheets_writer_test {

using Json = nlohmann::ordered_json;

constexpr const char* kFolderType = "application/vnd.google-apps.folder";
constexpr const char* kSheetType = "application/vnd.google-apps.spreadsheet";
// Every secret holds "Secret", so that one search of the log finds any of them.
constexpr const char* kAccess = "atk.Secret-1";
constexpr const char* kRefresh = "rtk.Secret/1";
constexpr const char* kClientSecret = "cls-Secret";

// A Drive entry of the fake service.
struct Entry {
    // The fake hands this out in its replies, and the writer uses it as the parent of the next
    // entry or in the address of the values request.
    std::string id;
    std::string name;
    std::string mimeType;
    std::string parent;  // "root" at the top
    bool trashed = false;
};

// What the fake does instead of serving a step once: answer that status and body, or first
// forget the token presented (a token that expires just then).
struct Fault {
    int status = 0;
    std::string body;
    // Takes effect for the Drive and Sheets steps. The token step answers with status and body
    // whatever this says.
    bool expireToken = false;
};

// Drive v3, Sheets v4 and the token service of Google over HTTPS on 127.0.0.1, trusted through a
// CA of the test's own. Each request is named by its step ("list neska", "create stat",
// "create sheet", "values", "token"); anything the protocol does not allow is noted as a problem.
class FakeGoogle {
public:
    // The routes are registered before the server starts, so no request can arrive without a
    // handler. cert_ and server_ can be built from the members before them because initialization
    // follows the order of declaration.
    explicit FakeGoogle(const std::string& caFolder)
        : cert_(ca_.issueServer()), server_(sslServer(cert_), true),
          caFile_((std::filesystem::path(caFolder) / "google-ca.pem").string()) {
        server_.get("/drive/v3/files", [this](const httplib::Request& req, httplib::Response& res) { list(req, res); });
        server_.post("/drive/v3/files",
                     [this](const httplib::Request& req, httplib::Response& res) { create(req, res); });
        // The group in the pattern captures the spreadsheet id, which the handler reads as
        // matches[1].
        server_.put("/v4/spreadsheets/([^/]+)/values/A1",
                    [this](const httplib::Request& req, httplib::Response& res) { values(req, res); });
        server_.post("/token", [this](const httplib::Request& req, httplib::Response& res) { token(req, res); });
        // The stream is a temporary: it is closed at the end of this statement, so the certificate
        // is completely written before any client reads the file.
        std::ofstream(caFile_, std::ios::binary) << ca_.certificatePem();
        server_.start();
    }
    // Stopping comes first because the handlers use the mutex and the maps declared after server_,
    // and those members are destroyed before it.
    ~FakeGoogle() { server_.stop(); }

    // Points the three service addresses at this server. baseUrl ends with a slash, so "token" is
    // appended without one and reaches the "/token" route. docsUrl is not contacted: it ends up in
    // the link that the writer returns.
    GoogleApiConfig config() const {
        GoogleApiConfig c;
        c.driveUrl = server_.baseUrl();
        c.sheetsUrl = server_.baseUrl();
        c.tokenUrl = server_.baseUrl() + "token";
        c.docsUrl = "https://docs.example.test/";
        c.clientId = "client-1.apps";
        c.clientSecret = kClientSecret;
        c.caCertPath = caFile_;
        c.connectTimeoutMs = 5'000;
        c.requestTimeoutMs = 10'000;
        return c;
    }

    // The Drive as it starts: these entries, the access token and the refresh token valid.
    void reset(std::vector<Entry> entries = {}) {
        // Gates set by holdStep stay in place, so a test that sets one also removes it. The
        // recorded requests are cleared too, which lets a test count from zero after each reset.
        std::lock_guard lock(mutex_);
        files_ = std::move(entries);
        values_.clear();
        valid_ = {kAccess};
        faults_.clear();
        steps_.clear();
        problems_.clear();
        server_.clearRequests();
    }
    // Keeps one fault for each step name and uses it up at the first request of that step. A
    // second fault for the same step replaces the first.
    void fault(const std::string& step, Fault f) {
        std::lock_guard lock(mutex_);
        faults_[step] = std::move(f);
    }
    // Makes requests of that step wait until the gate opens; a null gate lifts the hold. The map
    // keeps a bare pointer, so the test keeps the gate alive until it has opened it and taken it
    // out again.
    void holdStep(const std::string& step, test::ReleaseGate* gate) {
        std::lock_guard lock(mutex_);
        holds_[step] = gate;
    }

    // Returns a copy made under the lock, because server threads may be adding steps while a test
    // reads them.
    std::vector<std::string> steps() const {
        std::lock_guard lock(mutex_);
        return steps_;
    }
    std::vector<std::string> problems() const {
        std::lock_guard lock(mutex_);
        return problems_;
    }
    std::vector<Entry> files() const {
        std::lock_guard lock(mutex_);
        return files_;
    }
    std::map<std::string, Json> writtenValues() const {
        std::lock_guard lock(mutex_);
        return values_;
    }
    std::vector<test::ReceivedRequest> requests() const { return server_.requests(); }
    // The entries of that name and type.
    std::vector<Entry> named(const std::string& name, const std::string& type = kFolderType) const {
        std::vector<Entry> out;
        for (const Entry& e : files())
            if (e.name == name && e.mimeType == type && !e.trashed) out.push_back(e);
        return out;
    }
    // The token that each Drive or Sheets request carried, in order.
    std::vector<std::string> bearers() const {
        std::vector<std::string> out;
        // Token requests are skipped because they identify the client in the form body. The result
        // therefore lines up with the Drive and Sheets steps, including those sent twice.
        for (const test::ReceivedRequest& r : requests())
            if (r.path != "/token") {
                auto it = r.headers.find("Authorization");
                // A request without the header is kept as an empty string, so the positions of the
                // later ones don't shift.
                out.push_back(it == r.headers.end() ? "" : it->second);
            }
        return out;
    }
    // Counts the requests to the token service whatever their answer, so a refused renewal counts
    // as well.
    int grants() const {
        int n = 0;
        for (const test::ReceivedRequest& r : requests()) n += r.path == "/token";
        return n;
    }

private:
    // No client certificate is asked for: only the bearer token identifies the caller.
    static std::unique_ptr<httplib::Server> sslServer(const test::TestCa::Issued& cert) {
        return std::make_unique<httplib::SSLServer>(cert.certificate.get(), cert.key.get());
    }

    static void answer(httplib::Response& res, int status, const Json& body) {
        res.status = status;
        res.set_content(body.dump(), "application/json; charset=UTF-8");
    }

    // Doesn't lock by itself: the handlers call it while they hold the mutex.
    void problem(const std::string& step, const std::string& what) { problems_.push_back(step + ": " + what); }

    // Notes the step, checks what every Drive and Sheets request carries and applies a fault;
    // true when the request is answered here. Called with the lock held.
    bool enter(const std::string& step, const httplib::Request& req, httplib::Response& res, bool hasBody,
               std::unique_lock<std::mutex>& lock) {
        // The step is noted before any waiting, so a test can see from steps() that a request has
        // arrived and is being held.
        steps_.push_back(step);
        if (auto hold = holds_.find(step); hold != holds_.end() && hold->second) {
            test::ReleaseGate* gate = hold->second;
            // The lock is released while waiting; otherwise a test that calls steps() or
            // holdStep() would block until the gate opens. The gate pointer is copied before that,
            // while the map is still protected.
            lock.unlock();
            gate->wait();
            lock.lock();
        }
        if (req.get_header_value("X-Goog-AuthUser") != "0") problem(step, "X-Goog-AuthUser");
        if (req.get_param_value("alt") != "json") problem(step, "alt");
        if (hasBody && req.get_header_value("Content-Type") != "application/json; charset=utf-8")
            problem(step, "Content-Type " + req.get_header_value("Content-Type"));
        const std::string auth = req.get_header_value("Authorization");
        // Searching backwards from position 0 is a test for a prefix, and "Bearer " is 7
        // characters long. Any other form of the header gives an empty token, which the check
        // below refuses.
        const std::string bearer = auth.rfind("Bearer ", 0) == 0 ? auth.substr(7) : "";
        if (auto it = faults_.find(step); it != faults_.end()) {
            // The fault is copied and erased before it is used, so the same step sent again is
            // served normally.
            const Fault f = it->second;
            faults_.erase(it);
            if (f.expireToken) {
                // Forgetting the token lets the request fall through to the check below, so an
                // expired token gets the same 401 as an unknown one.
                valid_.erase(bearer);
            } else {
                res.status = f.status;
                res.set_content(f.body, "application/json; charset=UTF-8");
                return true;
            }
        }
        if (!valid_.count(bearer)) {
            answer(res, 401, {{"error", {{"code", 401}, {"message", "Request had invalid authentication credentials."},
                                         {"status", "UNAUTHENTICATED"}}}});
            return true;
        }
        return false;
    }

    void list(const httplib::Request& req, httplib::Response& res) {
        // Accepts a single form of the query: folders of one name, in one parent, not trashed. The
        // first group takes the name with its backslash escapes, the second the id of the parent.
        static const std::regex query(
            R"(mimeType='application/vnd\.google-apps\.folder' and name='((?:[^'\\]|\\.)*)')"
            R"( and '([A-Za-z0-9_-]+)' in parents and trashed=false)");
        std::smatch m;
        const std::string q = req.get_param_value("q");
        std::unique_lock lock(mutex_);
        // The query is read before enter() is called because the name of the step comes from it. A
        // query of another form is noted as "list ?" and answered with 400.
        if (!std::regex_match(q, m, query)) {
            steps_.push_back("list ?");
            problem("list", "query " + q);
            answer(res, 400, {{"error", {{"code", 400}, {"status", "INVALID_ARGUMENT"}}}});
            return;
        }
        // Undoes the escaping of the query: it\'s becomes it's, which can be compared with the
        // stored names.
        const std::string name = std::regex_replace(m[1].str(), std::regex(R"(\\(.))"), "$1");
        const std::string parent = m[2].str();
        if (enter("list " + name, req, res, false, lock)) return;
        Json found = Json::array();
        for (const Entry& e : files_)
            if (e.name == name && e.parent == parent && e.mimeType == kFolderType && !e.trashed)
                found.push_back({{"kind", "drive#file"}, {"id", e.id}, {"name", e.name}, {"mimeType", e.mimeType}});
        answer(res, 200, {{"kind", "drive#fileList"}, {"incompleteSearch", false}, {"files", found}});
    }

    void create(const httplib::Request& req, httplib::Response& res) {
        // With exceptions turned off, text that isn't JSON gives a discarded value, which is not
        // an object. Such a request gets the name "?" and is refused with 400 further down.
        Json body = Json::parse(req.body, nullptr, false);
        std::unique_lock lock(mutex_);
        const bool isObject = body.is_object() && body.contains("name") && body["name"].is_string() &&
                              body.contains("mimeType") && body["mimeType"].is_string();
        const std::string name = isObject ? body["name"].get<std::string>() : "?";
        const std::string type = isObject ? body["mimeType"].get<std::string>() : "?";
        // Entries are added only after this has let the request through. A refused or failed
        // create therefore leaves nothing in the Drive, and the tests that look for duplicates
        // rely on that.
        if (enter(type == kSheetType ? "create sheet" : "create " + name, req, res, true, lock)) return;
        // A body without "parents" puts the entry at the top, which is how the writer makes its
        // first folder.
        std::string parent = "root";
        if (isObject && body.contains("parents")) {
            if (!body["parents"].is_array() || body["parents"].size() != 1 || !body["parents"][0].is_string())
                problem("create " + name, "parents " + body["parents"].dump());
            else
                parent = body["parents"][0].get<std::string>();
        }
        if (!isObject || (type != kFolderType && type != kSheetType)) {
            problem("create", "body " + req.body);
            answer(res, 400, {{"error", {{"code", 400}, {"status", "INVALID_ARGUMENT"}}}});
            return;
        }
        // The number is the count of entries plus one: on an empty Drive a write gets
        // "1Xy_1-nesk", "1Xy_2-stat" and "1Xy_3-turn". Entries are not removed between resets, so
        // the ids made by the fake stay distinct.
        Entry e{"1Xy_" + std::to_string(files_.size() + 1) + "-" + name.substr(0, 4), name, type, parent};
        files_.push_back(e);
        answer(res, 200, {{"kind", "drive#file"}, {"id", e.id}, {"name", e.name}, {"mimeType", e.mimeType}});
    }

    void values(const httplib::Request& req, httplib::Response& res) {
        std::unique_lock lock(mutex_);
        if (enter("values", req, res, true, lock)) return;
        const std::string id = req.matches[1].str();
        if (req.get_param_value("valueInputOption") != "USER_ENTERED") problem("values", "valueInputOption");
        bool known = false;
        // The id has to belong to a spreadsheet; the id of a folder is answered with 404 like an
        // unknown one.
        for (const Entry& e : files_) known = known || (e.id == id && e.mimeType == kSheetType);
        if (!known) {
            problem("values", "unknown spreadsheet " + id);
            answer(res, 404, {{"error", {{"code", 404}, {"status", "NOT_FOUND"}}}});
            return;
        }
        values_[id] = Json::parse(req.body, nullptr, false);
        answer(res, 200, {{"spreadsheetId", id}, {"updatedRange", "Sheet1!A1"}});
    }

    void token(const httplib::Request& req, httplib::Response& res) {
        // Doesn't use enter(), because this service has other rules: a form body, no Authorization
        // header and no check of a bearer token.
        std::unique_lock lock(mutex_);
        steps_.push_back("token");
        if (auto hold = holds_.find("token"); hold != holds_.end() && hold->second) {
            test::ReleaseGate* gate = hold->second;
            lock.unlock();
            gate->wait();
            lock.lock();
        }
        if (req.get_header_value("Content-Type") != "application/x-www-form-urlencoded")
            problem("token", "Content-Type");
        if (req.has_header("Authorization")) problem("token", "Authorization");
        if (auto it = faults_.find("token"); it != faults_.end()) {
            const Fault f = it->second;
            faults_.erase(it);
            res.status = f.status;
            res.set_content(f.body, "application/json; charset=UTF-8");
            return;
        }
        // The four fields are compared after form decoding, so a value that was encoded wrongly
        // shows up as an invalid grant.
        if (req.get_param_value("grant_type") != "refresh_token" || req.get_param_value("refresh_token") != kRefresh ||
            req.get_param_value("client_id") != "client-1.apps" ||
            req.get_param_value("client_secret") != kClientSecret) {
            answer(res, 400, {{"error", "invalid_grant"}, {"error_description", "Bad Request"}});
            return;
        }
        // The step "token" is already in the list, so the number is at least 2 and the new token
        // can't equal kAccess. When "list neska" is refused first, valid_ is empty and two steps
        // are noted, which gives "atk.Secret-3".
        const std::string fresh = "atk.Secret-" + std::to_string(valid_.size() + steps_.size() + 1);
        valid_.insert(fresh);
        answer(res, 200, {{"access_token", fresh}, {"expires_in", 3599}, {"scope", "drive.file"},
                          {"token_type", "Bearer"}});
    }

    // The order of these members matters: the CA issues the certificate, and the server is built
    // from the certificate.
    test::TestCa ca_;
    test::TestCa::Issued cert_;
    test::LocalHttpServer server_;
    std::string caFile_;
    // Mutable so that the const readers can lock it; the handlers run on the server's threads.
    mutable std::mutex mutex_;
    std::vector<Entry> files_;
    std::map<std::string, Json> values_;
    std::set<std::string> valid_{kAccess};
    std::map<std::string, Fault> faults_;
    std::map<std::string, test::ReleaseGate*> holds_;
    std::vector<std::string> steps_;
    std::vector<std::string> problems_;
};

// The saved sign-in of these tests, kept in memory.
struct Saved {
    GoogleTokens tokens{kAccess, kRefresh};
    int saves = 0;
    // The provider reads and writes this object through captured pointers, so this object has to
    // outlive it. Assigning a fresh Saved in place keeps the pointers valid. The empty string
    // returned by the saving lambda reports success.
    GoogleRefreshTokenProvider provider(const GoogleApiConfig& config) {
        return GoogleRefreshTokenProvider(
            config, [this] { return tokens; },
            [this](const GoogleTokens& fresh) {
                tokens = fresh;
                ++saves;
                return std::string();
            });
    }
};

// Mixes text, integers and decimals, with a negative among them, so that the expected JSON can
// show that numbers are written as numbers.
GoogleSheetInput smallSheet() {
    GoogleSheetInput in;
    in.titles = {"item", "qty", "amount"};
    in.rows = {{DynValue("A1"), DynValue(3), DynValue(12.5)}, {DynValue("B2"), DynValue(-1), DynValue(0.25)}};
    return in;
}

// The steps of a first write in the order they are sent, when neither folder exists and the token
// is good. The failure tests go through this list and use positions in it.
const std::vector<std::string> kAllSteps{"list neska", "create neska", "list stat", "create stat", "create sheet",
                                         "values"};

class GoogleSheetsWriterTest : public test::FolderTest {
protected:
    // Makes a new provider for each write, so a test can change saved or config beforehand and
    // have the next write see it.
    GoogleSheetResponse write(const GoogleSheetInput& in = smallSheet()) {
        GoogleRefreshTokenProvider tokens = saved.provider(config);
        return GoogleSheet::write(in, tokens, config);
    }
    void expectNoSecretInLog() {
        const std::string log = logText();
        // Guards the search that follows: an empty log would contain no secret either, and the
        // check would prove nothing.
        EXPECT_NE(log.find("Google Sheet"), std::string::npos) << "the writer logs its steps";
        EXPECT_EQ(log.find("Secret"), std::string::npos) << log;
    }
    size_t countStep(const std::string& step) const {
        size_t n = 0;
        for (const std::string& s : google.steps()) n += s == step;
        return n;
    }

    test::TempDir caDir;
    // Built after caDir, because the fake writes its CA file there, and before config, which is
    // taken from it.
    FakeGoogle google{caDir.str()};
    GoogleApiConfig config = google.config();
    Saved saved;
};

TEST_F(GoogleSheetsWriterTest, WritesIntoNewFoldersWithTheHeadersAndBodiesOfTheProtocol) {
    const GoogleSheetResponse r = write();
    ASSERT_TRUE(r.ok()) << r.reason;
    EXPECT_EQ(google.steps(), kAllSteps);
    EXPECT_EQ(google.problems(), std::vector<std::string>{});
    for (const std::string& bearer : google.bearers()) EXPECT_EQ(bearer, std::string("Bearer ") + kAccess);
    EXPECT_EQ(google.grants(), 0);

    const std::vector<Entry> neska = google.named("neska");
    const std::vector<Entry> stat = google.named("stat");
    const std::vector<Entry> sheet = google.named(GoogleSheet::kSpreadsheetName, kSheetType);
    ASSERT_EQ(neska.size(), 1u);
    ASSERT_EQ(stat.size(), 1u);
    ASSERT_EQ(sheet.size(), 1u);
    EXPECT_EQ(neska[0].parent, "root");
    EXPECT_EQ(stat[0].parent, neska[0].id);
    EXPECT_EQ(sheet[0].parent, stat[0].id);
    // The top folder is made without "parents"; the query of the second level names its parent.
    const std::vector<test::ReceivedRequest> requests = google.requests();
    // An ASSERT, because the lines below index the list: 1 and 4 are the creates of "neska" and of
    // the spreadsheet, 2 the search for "stat", 5 the values.
    ASSERT_EQ(requests.size(), 6u);
    EXPECT_EQ(Json::parse(requests[1].body), (Json{{"name", "neska"}, {"mimeType", kFolderType}}));
    EXPECT_EQ(requests[2].params.find("q")->second, GoogleSheet::folderQuery("stat", neska[0].id));
    EXPECT_EQ(Json::parse(requests[4].body),
              (Json{{"name", "turnover_per_item_per_month"},
                    {"mimeType", kSheetType},
                    {"parents", Json::array({stat[0].id})}}));
    EXPECT_EQ(requests[5].path, "/v4/spreadsheets/" + sheet[0].id + "/values/A1");

    // Comparing parsed JSON ignores spacing but not content: 3 has to arrive as a number and not
    // as the text "3".
    EXPECT_EQ(google.writtenValues().at(sheet[0].id),
              Json::parse(R"({"values":[["item","qty","amount"],["A1",3,12.5],["B2",-1,0.25]]})"));
    EXPECT_EQ(r.googleSheetUrl, "https://docs.example.test/spreadsheets/d/" + sheet[0].id);
    // The text ends with ", " because the error part behind the link is empty.
    EXPECT_EQ(r.toString(), "Response: " + r.googleSheetUrl + ", ");
    expectNoSecretInLog();
}

TEST_F(GoogleSheetsWriterTest, FoldersAreLookedUpInsideTheirParentAndReused) {
    struct Case {
        const char* name;
        std::vector<Entry> drive;
        // Counts folders alone; the spreadsheet that every write adds is the extra 1 in the check
        // below.
        size_t made;  // folders made by the write
        // Null where the parent is a folder made during the write, whose id the table can't give.
        const char* statParent;
    };
    const std::vector<Case> cases{
        {"both there", {{"N1", "neska", kFolderType, "root"}, {"S1", "stat", kFolderType, "N1"}}, 0, "N1"},
        {"stat elsewhere",
         {{"N1", "neska", kFolderType, "root"}, {"O1", "other", kFolderType, "root"}, {"S9", "stat", kFolderType, "O1"}},
         1, "N1"},
        {"neska only below the top, stat in it",
         {{"O1", "other", kFolderType, "root"}, {"N9", "neska", kFolderType, "O1"}, {"S9", "stat", kFolderType, "N9"}},
         2, nullptr},
        {"trashed ones",
         {{"N1", "neska", kFolderType, "root", true}, {"N2", "neska", kFolderType, "root"},
          {"S1", "stat", kFolderType, "N2", true}},
         1, "N2"},
        {"first of two",
         {{"N1", "neska", kFolderType, "root"}, {"N2", "neska", kFolderType, "root"}, {"S2", "stat", kFolderType, "N2"}},
         1, "N1"},
    };
    for (const Case& c : cases) {
        google.reset(c.drive);
        const size_t before = c.drive.size();
        const GoogleSheetResponse r = write();
        ASSERT_TRUE(r.ok()) << c.name << ": " << r.reason;
        // For "stat elsewhere" this is 3 entries at the start, 1 folder made and 1 spreadsheet, so
        // 5.
        EXPECT_EQ(google.files().size(), before + c.made + 1) << c.name;
        EXPECT_EQ(google.problems(), std::vector<std::string>{}) << c.name;
        const std::vector<Entry> sheet = google.named(GoogleSheet::kSpreadsheetName, kSheetType);
        ASSERT_EQ(sheet.size(), 1u) << c.name;
        // The spreadsheet is in a "stat" directly inside a "neska" at the top.
        std::string statParent;
        for (const Entry& e : google.files())
            if (e.id == sheet[0].parent) statParent = e.parent;
        if (c.statParent) EXPECT_EQ(statParent, c.statParent) << c.name;
        // Also covers the case without a known parent id: whatever folder holds "stat", it has to
        // be called "neska" and be at the top.
        bool topNeska = false;
        for (const Entry& e : google.files())
            topNeska = topNeska || (e.id == statParent && e.name == "neska" && e.parent == "root");
        EXPECT_TRUE(topNeska) << c.name;
    }
}

TEST(GoogleSheetRules, FolderQueriesEscapeTheirValuesAndIdsAreChecked) {
    EXPECT_EQ(GoogleSheet::folderQuery("neska", "root"),
              "mimeType='application/vnd.google-apps.folder' and name='neska' and 'root' in parents and trashed=false");
    EXPECT_EQ(GoogleSheet::folderQuery("it's", "P1"),
              "mimeType='application/vnd.google-apps.folder' and name='it\\'s' and 'P1' in parents and trashed=false");
    EXPECT_EQ(GoogleSheet::folderQuery("a\\' or name!='", "root"),
              "mimeType='application/vnd.google-apps.folder' and name='a\\\\\\' or name!=\\'' and 'root' in parents "
              "and trashed=false");

    for (const char* id : {"1AbC_d-9", "root", "x"}) EXPECT_TRUE(GoogleSheet::isSafeId(id)) << id;
    for (const char* id : {"", "../x", "a/b", "a b", "x?alt=1", "id#", "é", "a%2Fb", "a'b", "a\nb"})
        EXPECT_FALSE(GoogleSheet::isSafeId(id)) << id;
    // Its characters are all allowed, so this is refused for its length.
    EXPECT_FALSE(GoogleSheet::isSafeId(std::string(300, 'a')));
}

TEST(GoogleSheetRules, EveryCellHasAJsonFormThatCannotBreakTheWrite) {
    GoogleSheetInput in;
    in.titles = {"text", "int", "decimal", "bool", "date", "none", "nan", "inf", "-inf", "control"};
    // The integer is 2^53 + 1, the first whole number that a double can't hold, so the expected
    // value appears only if integers don't pass through a double. The seconds of the date are
    // dropped.
    in.rows = {{DynValue("é€"), DynValue(int64_t{9'007'199'254'740'993}), DynValue(-0.5), DynValue(true),
                DynValue(DateTime::local(2024, 3, 5, 9, 7, 30)), DynValue(),
                DynValue(std::numeric_limits<double>::quiet_NaN()), DynValue(std::numeric_limits<double>::infinity()),
                DynValue(-std::numeric_limits<double>::infinity()), DynValue("Open")},
               {DynValue("=IMPORTXML(\"x\")"), DynValue(0), DynValue(1e300), DynValue(false),
                DynValue("bad \xff byte")}};
    const Json body = Json::parse(GoogleSheet::valuesJson(in));
    // JSON has no NaN or infinity, so these are written as text. Text beginning with "=" gets an
    // apostrophe, because USER_ENTERED would otherwise evaluate it as a formula. The invalid byte
    // becomes U+FFFD, as JSON text has to be valid UTF-8. The second row stays shorter than the
    // title row.
    const Json expected = Json::parse(R"j({"values":[
        ["text","int","decimal","bool","date","none","nan","inf","-inf","control"],
        ["é€",9007199254740993,-0.5,true,"05/03/2024 09:07","","NaN","Infinity","-Infinity","Open"],
        ["'=IMPORTXML(\"x\")",0,1e300,false,"bad \ufffd byte"]]})j");
    EXPECT_EQ(body, expected);

    {
        // Decimals keep their point under a comma locale.
        test::CommaDecimalLocale comma;
        ASSERT_EQ(comma.error(), "");
        // Formatting that followed the locale would write -0,5, which JSON reads as two cells.
        EXPECT_EQ(GoogleSheet::valuesJson({{"x"}, {{DynValue(-0.5), DynValue(1234.25)}}}),
                  R"({"values":[["x"],[-0.5,1234.25]]})");
    }
    // No data rows: the title row alone.
    EXPECT_EQ(Json::parse(GoogleSheet::valuesJson({{"a", "=b"}, {}})), Json::parse(R"({"values":[["a","'=b"]]})"));
}

TEST_F(GoogleSheetsWriterTest, ARefusedTokenIsRenewedOnceAndTheRefusedStepSentAgainWithoutDuplicates) {
    for (const std::string& step : kAllSteps) {
        google.reset();
        saved = Saved{};
        // The fault makes the fake forget the token when this step arrives, so the refusal comes
        // in the middle of a write whose earlier steps succeeded.
        google.fault(step, {0, "", true});
        const GoogleSheetResponse r = write();
        ASSERT_TRUE(r.ok()) << step << ": " << r.reason;
        EXPECT_EQ(google.problems(), std::vector<std::string>{}) << step;
        EXPECT_EQ(google.grants(), 1) << step;
        // The refused step is sent twice and the others once: the write continues where it stopped
        // and doesn't start over, which would look the folders up again.
        for (const std::string& s : kAllSteps) EXPECT_EQ(countStep(s), s == step ? 2u : 1u) << step << " / " << s;
        EXPECT_EQ(google.named("neska").size(), 1u) << step;
        EXPECT_EQ(google.named("stat").size(), 1u) << step;
        EXPECT_EQ(google.named(GoogleSheet::kSpreadsheetName, kSheetType).size(), 1u) << step;
        EXPECT_EQ(google.writtenValues().size(), 1u) << step;
        // The renewed token is kept and carried from the refused request on.
        EXPECT_EQ(saved.saves, 1) << step;
        EXPECT_NE(saved.tokens.accessToken, kAccess) << step;
        EXPECT_EQ(saved.tokens.refreshToken, kRefresh) << step;
        const std::vector<std::string> bearers = google.bearers();
        // Finds the position of the refused request. For "list stat" that is 2: requests 0 to 2
        // carry the old token, and from 3 on, beginning with the repeat, they carry the renewed
        // one.
        size_t refused = 0;
        while (refused < kAllSteps.size() && kAllSteps[refused] != step) ++refused;
        for (size_t i = 0; i < bearers.size(); ++i)
            EXPECT_EQ(bearers[i], "Bearer " + (i <= refused ? std::string(kAccess) : saved.tokens.accessToken))
                << step << " #" << i;
    }
    expectNoSecretInLog();
}

TEST_F(GoogleSheetsWriterTest, AServerFailureEndsTheWriteWithoutSendingAgain) {
    for (size_t at = 0; at < kAllSteps.size(); ++at) {
        const std::string& step = kAllSteps[at];
        google.reset();
        google.fault(step, {500, R"({"error":{"code":500,"message":"Internal error","status":"INTERNAL"}})"});
        const GoogleSheetResponse r = write();
        EXPECT_FALSE(r.ok()) << step;
        EXPECT_EQ(r.error, "Failed to create Google Sheet") << step;
        EXPECT_EQ(r.googleSheetUrl, "") << step;
        // The reason joins the HTTP status with the status word taken from the body, so both have
        // to reach the caller.
        EXPECT_NE(r.reason.find("HTTP 500 INTERNAL"), std::string::npos) << step << ": " << r.reason;
        EXPECT_EQ(r.toString(), "Response: , Failed to create Google Sheet");
        // Nothing after the failed step, nothing sent twice, no refresh.
        EXPECT_EQ(google.steps(), std::vector<std::string>(kAllSteps.begin(), kAllSteps.begin() + at + 1)) << step;
        EXPECT_EQ(google.grants(), 0) << step;
        EXPECT_LE(google.named("neska").size(), 1u);
        EXPECT_LE(google.named("stat").size(), 1u);
        // Only a failed write of the values leaves its (empty) spreadsheet behind.
        EXPECT_EQ(google.named(GoogleSheet::kSpreadsheetName, kSheetType).size(), step == "values" ? 1u : 0u) << step;
    }
    expectNoSecretInLog();
    EXPECT_NE(logText().find("Google Sheet: write the values: HTTP 500 INTERNAL"), std::string::npos);
}

TEST_F(GoogleSheetsWriterTest, MissingOrUnsafeIdsAreRefusedBeforeUse) {
    struct Case {
        const char* step;
        const char* reply;
        // Null where the reply has no usable id text to search for.
        const char* badId;  // must appear in no later request
    };
    const std::vector<Case> cases{
        {"create neska", R"({"kind":"drive#file","name":"neska"})", nullptr},
        {"create stat", R"({"id":"../../files/x"})", "../../files/x"},
        {"create sheet", R"({"kind":"drive#file"})", nullptr},
        {"create sheet", R"({"id":"S1?alt=media"})", "S1?alt=media"},
        {"create sheet", R"({"id":12})", nullptr},
        {"create sheet", "not json", nullptr},
        {"list neska", R"({"files":[{"id":"a/b"}]})", "a/b"},
        {"list neska", R"({"files":[{"name":"neska"}]})", nullptr},
        // A reply without its list could hide a folder that exists: no folder is made then.
        {"list neska", R"({"kind":"drive#fileList"})", nullptr},
        {"list stat", R"({"files":"none"})", nullptr},
    };
    for (const Case& c : cases) {
        google.reset();
        // The status is 200, so the content of the reply has to be what stops the write.
        google.fault(c.step, {200, c.reply});
        const GoogleSheetResponse r = write();
        EXPECT_FALSE(r.ok()) << c.step << " " << c.reply;
        EXPECT_EQ(r.error, "Failed to create Google Sheet");
        const std::vector<std::string> steps = google.steps();
        ASSERT_FALSE(steps.empty());
        EXPECT_EQ(steps.back(), c.step) << c.reply << ": nothing after the refused reply";
        EXPECT_EQ(countStep(c.step), 1u) << c.reply;
        EXPECT_EQ(google.writtenValues().size(), 0u);
        if (c.badId)
            for (const test::ReceivedRequest& req : google.requests()) {
                EXPECT_EQ(req.path.find(c.badId), std::string::npos);
                for (const auto& [name, value] : req.params) EXPECT_EQ(value.find(c.badId), std::string::npos);
            }
    }
}

TEST_F(GoogleSheetsWriterTest, AFailedRenewalOrASecondRefusalEndsTheWrite) {
    struct Case {
        const char* name;
        Fault token;   // the token service's answer, status 0: served
        // Here the token service succeeds and the second refusal comes from Drive, which changes
        // both the number of requests and the last step.
        bool twice;    // the renewed token is refused as well
        const char* reason;
    };
    const std::vector<Case> cases{
        {"invalid grant", {400, R"({"error":"invalid_grant","error_description":"Token has been expired"})"}, false,
         "refused the refresh: HTTP 400 invalid_grant"},
        {"no access token", {200, R"({"token_type":"Bearer"})"}, false, "no usable access token"},
        {"token with a line break", {200, R"({"access_token":"a\r\nX-Injected: 1"})"}, false, "no usable access token"},
        {"token service down", {503, "<html>busy</html>"}, false, "HTTP 503"},
        {"renewed token refused", {200, R"({"access_token":"atk.Secret-unknown"})"}, true, "refused too"},
    };
    for (const Case& c : cases) {
        google.reset();
        saved = Saved{};
        google.fault("create stat", {0, "", true});
        // For the last case the reply is well formed, but the fake doesn't put that token into its
        // valid set, so the repeated step is refused again.
        google.fault("token", c.token);
        const GoogleSheetResponse r = write();
        EXPECT_FALSE(r.ok()) << c.name;
        EXPECT_NE(r.reason.find(c.reason), std::string::npos) << c.name << ": " << r.reason;
        // One renewal at most: a second refusal doesn't lead to another, so a write can't loop
        // between the two services.
        EXPECT_EQ(google.grants(), 1) << c.name;
        EXPECT_EQ(countStep("create stat"), c.twice ? 2u : 1u) << c.name;
        EXPECT_EQ(google.steps().back(), c.twice ? "create stat" : "token") << c.name;
        EXPECT_EQ(google.named("stat").size(), 0u) << c.name;
        // A renewed token is saved as soon as it has been received, before the repeated request
        // shows whether Drive accepts it.
        EXPECT_EQ(saved.saves, c.twice ? 1 : 0) << c.name;
    }
    expectNoSecretInLog();
}

TEST_F(GoogleSheetsWriterTest, WithoutASavedAccessTokenTheRefreshComesFirstAndWithoutASignInNothingIsSent) {
    // The text "un-authorized" in the place of a token counts as no token: it isn't sent to Drive
    // and a refresh comes first.
    for (const char* access : {"", "un-authorized"}) {
        google.reset();
        saved = Saved{};
        saved.tokens.accessToken = access;
        const GoogleSheetResponse r = write();
        ASSERT_TRUE(r.ok()) << access << ": " << r.reason;
        EXPECT_EQ(google.steps().front(), "token");
        EXPECT_EQ(google.grants(), 1);
        // Read after the write, when saved holds the renewed token. The requests have to carry it
        // from the first one on.
        for (const std::string& bearer : google.bearers()) EXPECT_EQ(bearer, "Bearer " + saved.tokens.accessToken);
    }

    google.reset();
    // Without a refresh token there is nothing to renew with, so the write ends before any
    // request.
    saved.tokens = {"", ""};
    GoogleSheetResponse r = write();
    EXPECT_EQ(r.error, "Failed to create Google Sheet");
    EXPECT_NE(r.reason.find("no Google sign-in is saved"), std::string::npos) << r.reason;
    EXPECT_TRUE(google.requests().empty());

    // The client id is needed for the grant; without one nothing goes to the token service.
    saved.tokens = {"", kRefresh};
    config.clientId = "";
    r = write();
    EXPECT_NE(r.reason.find("no Google client id"), std::string::npos) << r.reason;
    EXPECT_TRUE(google.requests().empty());
}

TEST_F(GoogleSheetsWriterTest, TokensTravelOnlyOverHttps) {
    // Cuts the five characters of "https" and puts "http" in their place, so host and port stay
    // those of the running server and a request sent by mistake would be aimed at it.
    const std::string plain = "http" + google.config().driveUrl.substr(5);
    struct Case {
        const char* name;
        // A pointer to a member lets each row of the table choose which address it replaces.
        std::string GoogleApiConfig::*field;
        std::string value;
    };
    const std::vector<Case> cases{
        {"Drive", &GoogleApiConfig::driveUrl, plain},
        {"Sheets", &GoogleApiConfig::sheetsUrl, plain},
        {"token", &GoogleApiConfig::tokenUrl, plain + "token"},
        {"spreadsheet", &GoogleApiConfig::docsUrl, "http://docs.example.test/"},
        {"Drive", &GoogleApiConfig::driveUrl, "https:///drive"},
        {"Drive", &GoogleApiConfig::driveUrl, "ftp://127.0.0.1/"},
    };
    for (const Case& c : cases) {
        google.reset();
        config = google.config();
        config.*c.field = c.value;
        EXPECT_EQ(config.check(), std::string("the Google ") + c.name + " address is not an https address") << c.value;
        const GoogleSheetResponse r = write();
        // The write reports the same text as check(), and the empty request list shows that it did
        // so before sending anything.
        EXPECT_EQ(r.reason, config.check()) << c.value;
        EXPECT_TRUE(google.requests().empty()) << c.value;
    }
    // The renewal alone refuses a plain token address too.
    config = google.config();
    config.tokenUrl = plain + "token";
    Result<std::string> token = saved.provider(config).refreshedToken(nullptr);
    EXPECT_NE(token.error().find("not an https address"), std::string::npos) << token.error();
    EXPECT_TRUE(google.requests().empty());
    // The default addresses have to pass the same check.
    EXPECT_EQ(GoogleApiConfig().check(), "");
}

TEST_F(GoogleSheetsWriterTest, EveryRequestAndTheTokenWaitTimeOutAndACancelEndsTheWrite) {
    // Far below the 5 seconds allowed for each write, so a write that is held can end in time only
    // through this limit.
    config.requestTimeoutMs = 300;
    for (const char* step : {"list stat", "token", "values"}) {
        google.reset();
        saved = Saved{};
        // A write asks for a token only when it has none or it was refused, so the saved one is
        // removed to reach that step.
        if (std::string(step) == "token") saved.tokens.accessToken = "";
        test::ReleaseGate gate;
        google.holdStep(step, &gate);
        const auto start = std::chrono::steady_clock::now();
        const GoogleSheetResponse r = write();
        const auto took = std::chrono::steady_clock::now() - start;
        // Opened after the write has returned, so that the waiting handler can finish. The pointer
        // is then taken out of the fake, because the gate ends with this pass of the loop.
        gate.open();
        google.holdStep(step, nullptr);
        EXPECT_FALSE(r.ok()) << step;
        EXPECT_NE(r.reason.find("TimeoutException"), std::string::npos) << step << ": " << r.reason;
        EXPECT_LT(took, std::chrono::seconds(5)) << step;
        EXPECT_EQ(countStep(step), 1u) << step << ": a timed-out request is not sent again";
    }

    config = google.config();
    google.reset();
    // Set before the call, so the write has to look at the flag before its first request.
    std::atomic<bool> cancel{true};
    GoogleRefreshTokenProvider tokens = saved.provider(config);
    GoogleSheetResponse r = GoogleSheet::write(smallSheet(), tokens, config, &cancel);
    EXPECT_EQ(r.reason, "cancelled");
    EXPECT_TRUE(google.requests().empty());

    // Cancelled while the spreadsheet is being made: nothing more is sent.
    google.reset();
    cancel = false;
    test::ReleaseGate gate;
    google.holdStep("create sheet", &gate);
    std::thread canceller([this, &cancel] {
        // Once the request is held at the server.
        for (int i = 0; i < 500 && countStep("create sheet") == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        cancel = true;
    });
    const auto start = std::chrono::steady_clock::now();
    r = GoogleSheet::write(smallSheet(), tokens, config, &cancel);
    const auto took = std::chrono::steady_clock::now() - start;
    canceller.join();
    gate.open();
    google.holdStep("create sheet", nullptr);
    EXPECT_NE(r.reason.find("CancelledException"), std::string::npos) << r.reason;
    // The request limit is back at 10 seconds here, so ending within 5 shows that the flag
    // interrupts a request in progress rather than waiting for its timeout.
    EXPECT_LT(took, std::chrono::seconds(5));
    EXPECT_EQ(google.steps().back(), "create sheet");
    EXPECT_EQ(countStep("values"), 0u);
    expectNoSecretInLog();
}

TEST_F(GoogleSheetsWriterTest, TheSavedSignInIsRenewedAndKeptBesideItsAddress) {
    // The fake doesn't know this token, so the first request is refused and the saved refresh
    // token has to be used.
    ASSERT_EQ(SettingsEmail::saveGoogleAuth("atk.Secret-expired", "me@example.com", kRefresh), "");
    std::unique_ptr<GoogleTokenProvider> tokens = SavedGoogleSignIn::provider(config);
    GoogleSheetResponse r = GoogleSheet::write(smallSheet(), *tokens, config);
    ASSERT_TRUE(r.ok()) << r.reason;
    EXPECT_EQ(google.grants(), 1);
    GoogleAuth kept = SettingsEmail::getGoogleAuth();
    // The last request carries the token that is now in the settings, so the one used and the one
    // saved are the same.
    EXPECT_EQ(google.bearers().back(), "Bearer " + kept.accessToken);
    EXPECT_NE(kept.accessToken, "atk.Secret-expired");
    EXPECT_EQ(kept.email, "me@example.com");
    EXPECT_EQ(kept.refreshToken, kRefresh);

    // A refresh token handed out with the access token replaces the saved one.
    google.reset();
    google.fault("list neska", {0, "", true});
    // The provider made above is used again, so it has to read the sign-in from the settings at
    // the time of the write and not from a copy taken when it was made.
    ASSERT_EQ(SettingsEmail::saveGoogleAuth(kAccess, "me@example.com", kRefresh), "");
    google.fault("token", {200, R"({"access_token":"atk.Secret-9","refresh_token":"rtk.Secret-2"})"});
    r = GoogleSheet::write(smallSheet(), *tokens, config);
    EXPECT_FALSE(r.ok()) << "atk.Secret-9 is not one the fake knows";
    // The write failed, but the new pair is kept. The service may no longer accept the old refresh
    // token once it has handed out another, so saving can't wait for the write to succeed.
    kept = SettingsEmail::getGoogleAuth();
    EXPECT_EQ(kept.accessToken, "atk.Secret-9");
    EXPECT_EQ(kept.refreshToken, "rtk.Secret-2");
    expectNoSecretInLog();
}

}  // namespace google_sheets_writer_test
}  // namespace neska
