/*
 * Runs numbered developer tests and answers their outcome as text. A number gives a name through
 * the registry and, separately, an action through the switch in main, which times the run and
 * turns an exception into an answer that starts with "Error: ". Tests write lines through print,
 * which feeds the debug log and, if the calling thread has set one, a capture list. A failed local
 * read is thrown by valueOf, so the tests need no reporting of their own. Screen actions go
 * through a router of callbacks, which must be installed before the tests that use it.
 */
#include "logic/business_logic/menu_tools/developer/example.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/services/http_client.h"
#include "base/services/log_service.h"
#include "base/services/network_guard.h"
#include "base/services/session_service.h"
#include "base/services/internet_service.h"
#include "base/services/translation_service.h"
#include "base/tools/date_time.h"
#include "base/tools/dyn_value.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/result.h"
#include "base/tools/stack_trace.h"
#include "base/tools/string_tools.h"
#include "logic/invoice/ubl/zavivi_request_supplier.h"
#include "logic/layout/receipt_print.h"
#include "logic/services/settings/saved_google_sign_in.h"
#include "logic/services/settings/settings_pos.h"
#include "logic/services/sync_service_export.h"
#include "model/dictionary/dic_table_gen_code_list_form.h"
#include "model/dictionary/dic_field.h"
#include "model/dictionary/dic_table.h"
#include "model/dictionary/expression_solver.h"
#include "model/dictionary/filter_grammar.h"
#include "model/dictionary/tables/dic_batch_serial.h"
#include "model/dictionary/tables/dic_discount.h"
#include "model/dictionary/tables/dic_item.h"
#include "model/dictionary/tables/dic_third_party.h"
#include "model/om_api/agent_pos.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_payment.h"
#include "model/om_api/item.h"
#include "model/om_api/table_last_sync.h"
#include "model/om_api/third_party.h"
#include "model/om_client/code_name.h"
#include "model/om_client/vat.h"
#include "model/sheet/google_sheets_writer.h"
#include "model/sheet/neska_sheet.h"
#include "model/sheet/sheet_cell.h"
#include "store/dao/base_dao.h"
#include "store/dao_client/bridge/bridge_ldao.h"
#include "store/dao_client/doc_list_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_codes/vat_ldao.h"
#include "store/dao_client/table_last_sync_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "store/dao_sqlite/item_sdao.h"

namespace neska {

namespace {

// Kept per thread, so a capture set by one thread does not receive the lines that a test prints
// from another.
thread_local std::vector<std::string>* printCapture = nullptr;

// The router is built at the first call, so it can be installed during static initialisation
// whatever the order of the source files. One instance serves all threads; install it before tests
// run, because assigning it takes no lock.
ExampleScreenRouter& installedRouter() {
    static ExampleScreenRouter router;
    return router;
}

// The parentheses matter: with braces the string would be made of the two characters 80 and '-',
// giving "P-" instead of 80 dashes.
const std::string kDashes80(80, '-');

// The JSON text of a value of a server map, as the test lines show it: texts without quotes.
std::string jsonText(const Json& object, const char* key) {
    const auto it = object.find(key);
    // A missing key and a JSON null give the same text, so the test lines do not tell them apart.
    if (it == object.end() || it->is_null()) return "null";
    if (it->is_string()) return it->get<std::string>();
    // Numbers, booleans and nested values keep their JSON form, such as 12.5 or true. A text is
    // answered before this point because dump would add quotes and escapes.
    return it->dump();
}

// A request to the server path with the session's headers; the token goes only to a safe address.
HttpResponse serverRequest(const std::string& method, const std::string& path, const std::string& body) {
    NetworkGuard::enter("Example", "serverRequest");
    const ApiParam apiParam = SessionService::apiParam();
    // The address is checked before the headers are built, so a refused address throws here and no
    // request is sent.
    const Result<std::string> base = BaseDAO::safeBaseUrl(apiParam);
    if (!base.ok()) throw std::runtime_error(base.error());
    const std::string url = BaseDAO::tableUrl(base.value(), path);
    // The method is compared exactly: any text other than "POST" is sent as a GET, and its body is
    // dropped.
    if (method == "POST") return HttpClient::post(url, body, BaseDAO::headers(apiParam));
    return HttpClient::get(url, BaseDAO::headers(apiParam));
}

// The value of a read, or its error thrown (the runner reports it).
template <typename T>
T valueOf(Result<T> read) {
    // Finding nothing is not an error here. When T is an optional, a successful read can give an
    // empty one, and the caller must test it, as _isResize does.
    if (!read.ok()) throw std::runtime_error(read.error());
    return std::move(read).value();
}

// A decimal with at least one digit after the point ("21.0", "5.5").
std::string decimalText(double value) {
    std::string text = NumericTools::formatShortest(value);
    // 21 formatted as "21" becomes "21.0", while "5.5" stays as it is. The letters are searched
    // too, so that a text such as "1e+21" or "NaN" gets no ".0" behind it.
    if (text.find_first_of(".eEN") == std::string::npos) text += ".0";
    return text;
}

// Guards developmentQueue, which all threads share, unlike the capture list. Hold it for reads as
// well as writes.
std::mutex developmentMutex;
std::deque<std::string> developmentQueue;

}  // namespace

// The names are for display; the action of a number is chosen in main. A new test therefore needs
// an entry here and a case there, and one in changesData if it writes. Number 16 has no entry. The
// returned reference stays valid until the program ends.
const std::vector<std::pair<std::string, std::string>>& Example::map() {
    static const std::vector<std::pair<std::string, std::string>> registry = {
        {"39", "addPeppol"},
        {"38", "getMyCompany"},
        {"37", "testHideValue"},
        {"36", "testSqlite"},
        {"35", "testReceiptPrinter"},
        {"34", "testBridgeLDAO"},
        {"33", "logError"},
        {"32", "addChars"},
        {"31", "Zavivi"},
        {"30", "checkLayout"},
        {"29", "unSyncDeleted"},
        {"28", "isResize"},
        {"27", "GoogleSheet"},
        {"26", "tryDic"},
        {"25", "exception"},
        {"24", "genCode"},
        {"23", "expression"},
        {"22", "jsonDecode"},
        {"21", "processReturnedValueFromValidate"},
        {"20", "storeCreate"},
        {"19", "gen"},
        {"18", "exportCust"},
        {"17", "deleteDocs"},
        {"15", "synchronization"},
        {"14", "internet"},
        {"13", "id"},
        {"12", "export"},
        {"11", "json"},
        {"10", "history"},
        {"9", "inventory"},
        {"8", "createCustomer"},
        {"7", "testVat"},
        {"6", "cashDrawer"},
        {"5", "toUpper"},
        {"4", "changeAgent"},
        {"3", "testSearchName"},
        {"2", "testTableLastSync"},
        {"1", "exampleDoc"},
    };
    return registry;
}

// The keys are texts, so the number is compared in its plain decimal form. Zero, 16, negative
// numbers and those above 39 find no entry and give nullopt, which main shows as "null".
std::optional<std::string> Example::label(int number) {
    const std::string key = std::to_string(number);
    for (const auto& [k, v] : map())
        if (k == key) return v;
    return std::nullopt;
}

// The answer comes from this hand-kept list and is not derived from the tests. A number left out,
// even an unknown one, answers false, so a new test that writes must be added here.
bool Example::changesData(int number) {
    switch (number) {
        case 1: case 3: case 8: case 17: case 18: case 19: case 20: case 22: case 29: case 32: case 36: case 39:
            return true;
        default:
            return false;
    }
}

// One call adds one element to the capture, even if the text itself contains line breaks. The
// debug log gets the line whether or not a capture is set.
void Example::print(const std::string& line) {
    LogService::debugPrint(line);
    if (printCapture) printCapture->push_back(line);
}

// The list is not owned. The caller must keep it alive while it is set, and pass null on the same
// thread before destroying it. A second call replaces the first list.
void Example::setPrintCapture(std::vector<std::string>* lines) { printCapture = lines; }

void Example::developmentLog(const std::string& line) {
    const std::lock_guard<std::mutex> lock(developmentMutex);
    developmentQueue.push_back(line);
    while (developmentQueue.size() > 100) developmentQueue.pop_front();
}

// Answers a copy made under the lock, oldest line first, so the caller can go through it while
// other threads keep logging.
std::vector<std::string> Example::developmentLines() {
    const std::lock_guard<std::mutex> lock(developmentMutex);
    return {developmentQueue.begin(), developmentQueue.end()};
}

// Replaces the whole router; callbacks of an earlier one are not merged in. Callbacks may be left
// empty, which is why the tests check those they use.
void Example::installScreenRouter(const ExampleScreenRouter& router) { installedRouter() = router; }

const ExampleScreenRouter& Example::screenRouter() { return installedRouter(); }

// A successful answer holds the name, the text of tests that return one, and the duration. For
// number 5 it could be "toUpper:", an empty line, then "Done in 12 milliseconds". Tests that
// return nothing show their outcome through print or a log alone.
std::string Example::main(int number) {
    const std::string name = label(number).value_or("null");
    print("");
    print(kDashes80);
    print("Test: " + std::to_string(number) + " - " + name);
    print(kDashes80);
    // A steady clock is used, so a change of the system time during a test cannot distort the
    // duration.
    const auto start = std::chrono::steady_clock::now();
    std::string result = name + ":\n";
    try {
        switch (number) {
            case 1: exampleDoc(); break;
            case 2: testTableLastSync(); break;
            case 3: testSearchName(); break;
            case 4: changeAgent(); break;
            case 5: toUpper(); break;
            case 6: _cashDrawer(); break;
            case 7: _testVat(); break;
            case 8: _createCustomer(); break;
            case 9: _inventory(); break;
            case 10: _history(); break;
            case 11: _json(); break;
            case 12: _export(); break;
            case 13: _id(); break;
            case 14: _internet(); break;
            case 15: _synchronization(); break;
            case 17: _deleteDocs(); break;
            case 18: _exportCust(); break;
            case 19: _gen(); break;
            case 20: _storeCreate(); break;
            case 21: _processReturnedValueFromValidate("{CMD:UPDATE_CONTROLS}displayed text goes here{CMD:CLOSE_FORM}"); break;
            case 22: _jsonDecode(); break;
            case 23: _expression(); break;
            case 24: _genCode(DicDiscount()); break;
            // Exercises the handler below: the answer becomes "Error: test exception".
            case 25: throw std::runtime_error("test exception");
            case 26: _tryDic(); break;
            case 27: _googleSheet(); break;
            case 28: _isResize(); break;
            case 29: result += _unSyncDeleted(); break;
            case 30: result += _checkLayout(); break;
            case 31: result += _testZavivi(); break;
            case 32: result += addChars(); break;
            case 33: _logError(); break;
            case 34: result += testBridgeLDAO(); break;
            case 35: result += printTestReceipt(); break;
            case 36: result += testSqlite(); break;
            case 37: result += hideValue(); break;
            case 38: result += getMyCompany(); break;
            case 39: result += addPeppol(); break;
            default: break;  // 0, 16 and numbers outside 0 to 39 run nothing
        }
    } catch (const std::exception& e) {
        // The answer is the error alone: the name and any text gathered so far are dropped, and no
        // duration is added. Lines already printed stay in the log and in the capture.
        const std::string text = std::string("Error: ") + e.what();
        LogService::exception(text, currentStackTrace());
        return text;
    } catch (...) {
        // Catches thrown values that do not derive from std::exception, which would otherwise
        // leave main.
        const std::string text = "Error: unknown error";
        LogService::exception(text, currentStackTrace());
        return text;
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    const std::string done = "\nDone in " + std::to_string(ms.count()) + " milliseconds";
    print(done);
    return result + done;
}

// --- Tests through the server ---

std::string Example::addPeppol() {
    // The status code is part of the shown text and is not tested, so an answer with an error
    // status still ends as a normal run.
    const HttpResponse response = serverRequest("POST", "addpeppol", R"({"countOk":3,"countNok":1})");
    const std::string text = "statusCode: " + std::to_string(response.statusCode) + "\n" + response.bodyText();
    print(text);
    return text;
}

// The status code is printed but not returned, so main's answer holds the body alone.
std::string Example::getMyCompany() {
    const HttpResponse response = serverRequest("GET", "myadmincompany", "");
    const std::string body = response.bodyText();
    print("statusCode: " + std::to_string(response.statusCode) + "\n" + body);
    return body;
}

std::string Example::printTestReceipt() { return ReceiptPrinterTest::printTest(); }

std::string Example::_testZavivi() { return TestZavivi::run(); }

std::string Example::testBridgeLDAO() {
    SqlFilterMap filters{{"journalId?", SqlFilterValue(std::string("FAC"))}};
    Result<std::vector<Json>> docs = BridgeLDAO::getListFilter(filters, "Doc", {"number"});
    if (!docs.ok()) throw std::runtime_error(docs.error());
    for (const Json& doc : docs.value())
        print("Doc: " + jsonText(doc, "jnl") + " " + jsonText(doc, "number") + " - " + jsonText(doc, "date") + " - " +
              jsonText(doc, "thirdname") + " - " + jsonText(doc, "topay"));
    // The documents were printed one by one above, so nothing is added to main's answer.
    return "";
}

// --- Tests of the log and of texts ---

void Example::_logError() {
    // The log receives two runs of three equal messages. Nothing is printed, so the outcome shows
    // in the log alone.
    for (int i = 0; i < 3; ++i) LogService::error("This is an error message");
    for (int i = 0; i < 3; ++i) LogService::error("This is a new error message");
}

// Takes the commands out of the text one at a time and shows what remains. With the text main
// passes, the first command is found at 0 and its brace at 20, giving the 15 characters
// UPDATE_CONTROLS; the next round gives CLOSE_FORM, and "displayed text goes here" is left to
// display.
void Example::_processReturnedValueFromValidate(const std::string& command) {
    std::string text = command;
    for (;;) {
        const size_t p = text.find("{CMD:");
        if (p == std::string::npos) break;
        // The brace is searched from the start of the command, so a '}' in the text before it does
        // not end the command.
        const size_t end = text.find('}', p);
        // An unfinished command stops the loop but stays in the text, so the display line below
        // still shows it.
        if (end == std::string::npos) {
            print("ERROR: missing '}' in '" + text + "'");
            break;
        }
        print("CMD: '" + text.substr(p + 5, end - p - 5) + "'");
        // The closing brace goes too. As a round removes at least the six characters of "{CMD:}",
        // the loop is sure to end.
        text.erase(p, end - p + 1);
    }
    if (!text.empty()) print("Display: '" + text + "'");
}

std::string Example::hideValue() {
    // The adjacent literals join into one JSON array of three objects; the commas between the
    // objects stand at the end of the first two pieces.
    const std::string sample =
        R"([{"dbType":"logistics","dbName":"Shop North","dbToken":"A1b2C3d4E5f6G7h8I9j0K1l2","dbTokenExpiringDate":"2031-06-30T00:00:00.000","prefixId":"AA","databaseId":11,"companyId":12,"companyCode":"NORTH","serialNumber":"SN-0001"},)"
        R"({"dbType":"logistics","dbName":"Shop South","dbToken":"Z9y8X7w6V5u4T3s2R1q0P9o8","dbTokenExpiringDate":"2031-07-31T00:00:00.000","prefixId":"AB","databaseId":21,"companyId":22,"companyCode":"SOUTH","serialNumber":"SN-0002"},)"
        R"({"dbType":"local-only","dbName":"Training","dbToken":"M1n2B3v4C5x6Z7l8K9j0H1g2","dbTokenExpiringDate":"2031-08-31T00:00:00.000","prefixId":"AC","databaseId":31,"companyId":32,"companyCode":"TRAIN","serialNumber":"SN-0003"}])";
    const std::string hidden = StringTools::hideValue(sample);
    print("hidden: " + hidden);
    return hidden;
}

// --- Tests of the session and of texts ---

void Example::toUpper() {
    const auto nowMs = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    const int64_t start = nowMs();
    bool contains = false;
    // Runs 100001 times, as the upper bound is included, and keeps the last outcome. The time
    // logged below is for the whole loop, not for one search.
    for (int i = 0; i <= 100000; ++i) contains = StringTools::containsIgnoreCase("éEëeêè-ôöo-ùuûü-iïî-aàâä", "oOö");
    const int64_t end = nowMs();
    developmentLog("contains = " + std::string(contains ? "true" : "false") + " " + std::to_string(end - start) +
                   " ms");
}

void Example::changeAgent() {
    // The session may have no agent; the pointer is tested so that "null" is printed instead of
    // reading through it.
    const std::shared_ptr<const AgentPos>& agent = SessionService::agentPos();
    print("agent: " + (agent ? agent->agentCode : std::string("null")));
}

void Example::_id() {
    for (int i = 0; i < 10; ++i) (void)SessionService::getId(true);
}

void Example::_internet() {
    print(std::string("isApiAvailable: ") + (InternetService::isApiAvailable() ? "true" : "false"));
    for (int i = 0; i < 3; ++i)
        print("apiLatencyMilliseconds: " + std::to_string(InternetService::apiLatencyMilliseconds()));
}

void Example::_export() { (void)SyncServiceExport::exportAll(); }

// --- Tests of the point-of-sale search drop-downs and the items ---

void Example::_printSearch() {
    // The drop-downs are numbered from 1, and the settings are read anew at each call, so
    // testSearchName can show the effect of each change.
    for (int64_t n = 1; n <= 2; ++n)
        print("search " + std::to_string(n) + ": source " + std::to_string(SettingsPos::getSearchSource(n)) +
              ", name " + SettingsPos::getSearchName(n) + ", property " + SettingsPos::getSearchProperty(n) +
              ", child " + (SettingsPos::isChildOfPreviousDropdown(n) ? "true" : "false"));
}

// Changes saved settings and does not put the former ones back: sources 2 and 3 remain for the two
// drop-downs, even if a later step throws.
void Example::testSearchName() {
    _printSearch();
    print("set source 1 and 2");
    SettingsPos::saveSearchSource(1, 1);
    SettingsPos::saveSearchSource(2, 2);
    _printSearch();
    print("set source 2 and 3");
    SettingsPos::saveSearchSource(1, 2);
    SettingsPos::saveSearchSource(2, 3);
    _printSearch();
    print("change name 2 to ana2");
    SettingsPos::saveSearchName(2, "ana2");
    _printSearch();
    print("clean name 2");
    SettingsPos::saveSearchName(2, "");
    _printSearch();
    for (int64_t n = 1; n <= 2; ++n) {
        print("search name " + std::to_string(n) + " " + SettingsPos::getSearchName(n));
        // A drop-down that is no child has one list of its own. A child's list depends on the code
        // chosen in the drop-down before it, so it is read once for each parent code.
        if (!SettingsPos::isChildOfPreviousDropdown(n)) {
            for (const CodeName& entry : SettingsPos::getSearchList(n)) print("  " + entry.code + " - " + entry.name);
            continue;
        }
        for (const CodeName& parent : SettingsPos::getSearchList(n - 1)) {
            // An entry without a code cannot serve as a parent, so no child list is asked for it.
            if (parent.code.empty()) continue;
            print("  PARENT " + parent.code);
            for (const CodeName& entry : SettingsPos::getSearchList(n, parent.code))
                print("    " + entry.code + " - " + entry.name);
        }
    }
    ItemListQuery query;
    // The properties are read after the changes above, so the query filters on the sources saved
    // last.
    query.searchProperty1 = SettingsPos::getSearchProperty(1);
    query.searchCode1 = "MATERIEL";
    query.searchProperty2 = SettingsPos::getSearchProperty(2);
    query.searchCode2 = "FITNESS";
    query.offset = 0;
    query.count = 20;
    const std::vector<Item> items = valueOf(ItemLDAO::getList(query));
    for (const Item& item : items) print(item.itemId + " - " + (item.names.empty() ? std::string() : item.names[0]));
}

void Example::_isResize() {
    // The test works on the item with id 1. Its absence is printed and ends the test normally,
    // while a failed read or resize is thrown.
    std::optional<Item> item = valueOf(ItemLDAO::get(1));
    if (!item) {
        print("Item not found");
        return;
    }
    // An empty text means success, the convention of the other calls here that answer an error
    // text.
    if (const std::string error = ItemLDAO::resize(*item); !error.empty()) throw std::runtime_error(error);
}

// --- Tests of the server's tables ---

void Example::testTableLastSync() {
    std::vector<TableLastSync> list;
    // One table is sent with a time and the other without, so a single request covers both forms.
    list.emplace_back("cust", true, DateTime::local(2023, 1, 1));
    list.emplace_back("art", false, std::nullopt);
    const std::vector<TableLastSync> answer = valueOf(TableLastSyncLDAO::getList(list, SessionService::apiParam()));
    for (const TableLastSync& t : answer)
        print(t.tableName + " " + std::to_string(t.count) + " " + std::to_string(t.maxSqlId));
}

// --- Tests of VAT, documents and sheets ---

void Example::_displayVat(const std::string& countryCode) {
    print("");
    print("Vat sales, country code = '" + countryCode + "'");
    print(std::string(30, '-'));
    // The rate passes through decimalText before it is padded, so 21 and 5.5 appear as 21.0 and
    // 5.5 with their points in line. A rate without a name keeps its line, with a blank name.
    for (const Vat& vat : valueOf(VatLDAO::getListOnCountryCode(countryCode)))
        print("   " + StringTools::padRight(vat.code, 6) + " " +
              StringTools::padLeft(decimalText(vat.vatPcToPay), 6) + "%  " +
              StringTools::padRight(vat.names.empty() ? std::string() : vat.names[0], 20));
}

void Example::_testVat() {
    print("");
    print(std::string(78, '*'));
    print("Local country '" + SessionService::countryCode() + "'");
    // The session's country is printed above but does not choose the lists: this fixed set does,
    // whatever the local country is.
    for (const char* country : {"", "BE", "FR", "US"}) _displayVat(country);
    print("");
}

void Example::_history() {
    const std::vector<Doc> docs = valueOf(DocListLDAO::getDocuments(100, 0));
    // Titles and types match by position, and the cells added below must follow the same order:
    // date, operation, agent, amount.
    Result<NeskaSheet> made = NeskaSheet::create(NeskaSheetArgs{
        .titles = {"date", "oper", "agent", "amount"},
        .types = {SheetColumnType::DateTime, SheetColumnType::String, SheetColumnType::String, SheetColumnType::Double}});
    if (!made.ok()) throw std::runtime_error(made.error());
    NeskaSheet sheet = std::move(made).value();
    for (const Doc& doc : docs) {
        double amount = doc.amountToPay;
        // For a document with a point-of-sale operation the amount is that of its first payment,
        // or 0 without payments: payments of 20 and 30 give 20. Without an operation the amount to
        // pay stands.
        if (!doc.posOperation.empty()) amount = doc.docPayments().empty() ? 0.0 : doc.docPayments().front().amount;
        // The first refused row throws, so the sheet is printed either with all its rows or not at
        // all.
        if (const std::string error = sheet.addData(SheetRow{SheetCell(doc.date), SheetCell(doc.posOperation),
                                                             SheetCell(doc.agentCode), SheetCell(amount)});
            !error.empty())
            throw std::runtime_error(error);
    }
    print(sheet.toString());
}

void Example::_googleSheet() {
    GoogleSheetInput input;
    input.titles = {"Item code", "Year", "Month", "Turnover"};
    // The cells follow the order of the titles. The explicit types make year and month integers
    // and the turnover a decimal.
    input.rows = {{DynValue(std::string("ANNEAUBASKET")), DynValue(int64_t{2024}), DynValue(int64_t{1}), DynValue(1234.5)},
                  {DynValue(std::string("ANNEAUBASKET")), DynValue(int64_t{2024}), DynValue(int64_t{2}), DynValue(2345.5)}};
    const GoogleApiConfig config = SavedGoogleSignIn::config();
    GoogleSheetResponse response;
    // The sign-in is looked up after the configuration passes, and the write happens when both are
    // present. All three outcomes fill the same response, so the lines after the chain serve for
    // each, and a refusal is printed instead of thrown.
    if (std::string bad = config.check(); !bad.empty()) {
        response.error = TS::l("2307^Failed to create Google Sheet");
        response.reason = bad;
    } else if (auto provider = SavedGoogleSignIn::provider(config); !provider) {
        response.error = TS::l("2307^Failed to create Google Sheet");
        response.reason = "no Google sign-in";
    } else {
        // The provider declared in the condition above is still in scope in this branch and is not
        // null here.
        response = GoogleSheet::write(input, *provider, config);
    }
    const std::string message = response.ok() ? std::string() : response.error + " (" + response.reason + ")";
    print("Result: '" + message + "'");
    print("Google Sheet link: '" + response.googleSheetUrl + "'");
}

// --- Tests of the data dictionary ---

void Example::_expression() {
    ExpressionSolver solver;
    std::shared_ptr<BaseOM> third;
    // If third party 10 does not exist, the pointer stays null and the table is added with its
    // dictionary but no record.
    if (std::optional<ThirdParty> found = valueOf(ThirdPartyLDAO::get(10)))
        third = std::make_shared<ThirdParty>(std::move(*found));
    // "T" is the prefix under which the expression below names the table's fields.
    if (const std::string error = solver.addTable("T", std::make_shared<DicThirdParty>(), third); !error.empty())
        throw std::runtime_error(error);
    print("result: " + solver.eval("T.name"));
}

void Example::_tryDic() {
    const auto lengthOf = [](const DicTable& dic, const char* name) {
        const DicField* field = dic.field(name);
        // An unknown field gives a null pointer and is shown as length 0. The dictionary passed in
        // lives until the call ends, so the pointer is valid while the length is read.
        return field ? field->length : 0;
    };
    print("size of batchSerialNumber: " + std::to_string(lengthOf(DicBatchSerial(), "batchSerialNumber")));
    print("size of names: " + std::to_string(lengthOf(DicItem(), "names")));
    // Asks again with a new dictionary object after another table was used, so this line can be
    // compared with the first.
    print("size of batchSerialNumber: " + std::to_string(lengthOf(DicBatchSerial(), "batchSerialNumber")));
}

void Example::_genCode(const DicTable& table) {
    const std::string code = DicTableGenCodeListForm::genCode(table);
    // The clipboard is optional: without a router the code still reaches the verbose log, whereas
    // _gen throws.
    if (installedRouter().setClipboard) installedRouter().setClipboard(code);
    LogService::verbose("\n" + code);
}

// "true" in the answer means that the list has no codes, not that a layout exists.
std::string Example::_checkLayout() {
    const auto isEmpty = [](const char* name) {
        LookupCodeLDAO codes(name, false);
        // A lookup table without a positive id counts as empty, and its codes are not read.
        if (codes.lookupTableId() <= 0) return true;
        return valueOf(codes.getListSync()).empty();
    };
    return std::string("LabelLayout: ") + (isEmpty("LABEL_LAYOUT") ? "true" : "false") + "\nLabelSettings: " +
           (isEmpty("LABEL_SETTINGS") ? "true" : "false");
}

// --- Tests through the screen router ---

void Example::_genPrintCards(const std::string& tableName, std::int64_t parentId) {
    const ExampleScreenRouter& router = installedRouter();
    if (!router.listCards) throw std::runtime_error("no screen router is installed");
    // Cards under a parent are indented by two spaces: the colors of parent 2 are, the color grids
    // listed with parent 0 are not.
    const std::string indent = parentId != 0 ? "  " : "";
    print(indent + "*** List card " + tableName + " ***");
    for (const std::string& id : router.listCards(tableName, parentId)) print(indent + id);
}

void Example::_genPrintControls(const std::vector<ExampleControl>& controls) {
    for (const ExampleControl& c : controls)
        print(c.typeName + " - " + c.fieldName + " - " + c.label + " - " + c.value + " - " + c.initialValue);
}

void Example::_gen() {
    const ExampleScreenRouter& router = installedRouter();
    // All four callbacks are checked before the first line is printed, so an incomplete router
    // stops the test before it shows or saves anything.
    if (!router.listCards || !router.listTitle || !router.formControls || !router.saveColorGrid)
        throw std::runtime_error("no screen router is installed");
    _genPrintCards("ColorGrid", 0);
    print(router.listTitle("Color"));
    _genPrintCards("Color", 2);
    print("*** List controls ColorGrid ***");
    _genPrintControls(router.formControls("ColorGrid"));
    // A failed save is printed and not thrown, so the list below still follows. Comparing it with
    // the first list shows whether TEST1 was added.
    if (const std::string error = router.saveColorGrid("TEST1", "Test color grid 1"); !error.empty()) print(error);
    _genPrintCards("ColorGrid", 0);
}

}  // namespace neska
