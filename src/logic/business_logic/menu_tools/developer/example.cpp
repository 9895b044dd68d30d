#include "logic/business_logic/menu_tools/developer/example.h"

#include <chrono>
#include <cstdint>
#include <exception>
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
#include "base/tools/result.h"
#include "base/tools/stack_trace.h"
#include "base/tools/string_tools.h"
#include "logic/invoice/ubl/zavivi_request_supplier.h"
#include "logic/layout/receipt_print.h"
#include "model/dictionary/filter_grammar.h"
#include "model/dictionary/tables/dic_discount.h"
#include "store/dao/base_dao.h"
#include "store/dao_client/bridge/bridge_ldao.h"

namespace neska {

namespace {

thread_local std::vector<std::string>* printCapture = nullptr;

ExampleScreenRouter& installedRouter() {
    static ExampleScreenRouter router;
    return router;
}

std::string (*installedGenCode)(const DicTable&) = nullptr;

const std::string kDashes80(80, '-');

// The JSON text of a value of a server map, as the test lines show it: texts without quotes.
std::string jsonText(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return "null";
    if (it->is_string()) return it->get<std::string>();
    return it->dump();
}

// A request to the server path with the session's headers; the token goes only to a safe address.
HttpResponse serverRequest(const std::string& method, const std::string& path, const std::string& body) {
    NetworkGuard::enter("Example", "serverRequest");
    const ApiParam apiParam = SessionService::apiParam();
    const Result<std::string> base = BaseDAO::safeBaseUrl(apiParam);
    if (!base.ok()) throw std::runtime_error(base.error());
    const std::string url = BaseDAO::tableUrl(base.value(), path);
    if (method == "POST") return HttpClient::post(url, body, BaseDAO::headers(apiParam));
    return HttpClient::get(url, BaseDAO::headers(apiParam));
}

}  // namespace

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

std::optional<std::string> Example::label(int number) {
    const std::string key = std::to_string(number);
    for (const auto& [k, v] : map())
        if (k == key) return v;
    return std::nullopt;
}

bool Example::changesData(int number) {
    switch (number) {
        case 1: case 3: case 8: case 17: case 18: case 19: case 20: case 22: case 29: case 32: case 36: case 39:
            return true;
        default:
            return false;
    }
}

void Example::print(const std::string& line) {
    LogService::debugPrint(line);
    if (printCapture) printCapture->push_back(line);
}

void Example::setPrintCapture(std::vector<std::string>* lines) { printCapture = lines; }

void Example::installScreenRouter(const ExampleScreenRouter& router) { installedRouter() = router; }

const ExampleScreenRouter& Example::screenRouter() { return installedRouter(); }

void Example::installGenCode(std::string (*genCode)(const DicTable& table)) { installedGenCode = genCode; }

std::string Example::main(int number) {
    const std::string name = label(number).value_or("null");
    print("");
    print(kDashes80);
    print("Test: " + std::to_string(number) + " - " + name);
    print(kDashes80);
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
        const std::string text = std::string("Error: ") + e.what();
        LogService::exception(text, currentStackTrace());
        return text;
    } catch (...) {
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
    const HttpResponse response = serverRequest("POST", "addpeppol", R"({"countOk":3,"countNok":1})");
    const std::string text = "statusCode: " + std::to_string(response.statusCode) + "\n" + response.bodyText();
    print(text);
    return text;
}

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
    return "";
}

// --- Tests of the log and of texts ---

void Example::_logError() {
    for (int i = 0; i < 3; ++i) LogService::error("This is an error message");
    for (int i = 0; i < 3; ++i) LogService::error("This is a new error message");
}

void Example::_processReturnedValueFromValidate(const std::string& command) {
    std::string text = command;
    for (;;) {
        const size_t p = text.find("{CMD:");
        if (p == std::string::npos) break;
        const size_t end = text.find('}', p);
        if (end == std::string::npos) {
            print("ERROR: missing '}' in '" + text + "'");
            break;
        }
        print("CMD: '" + text.substr(p + 5, end - p - 5) + "'");
        text.erase(p, end - p + 1);
    }
    if (!text.empty()) print("Display: '" + text + "'");
}

std::string Example::hideValue() {
    const std::string sample =
        R"([{"type":"logistics","folder":"Shop North","token":"A1b2C3d4E5f6G7h8I9j0K1l2","tokenExpiry":"2031-06-30T00:00:00.000","idPrefix":"AA","serverIds":[11,12],"companyCode":"NORTH","serial":"SN-0001"},)"
        R"({"type":"logistics","folder":"Shop South","token":"Z9y8X7w6V5u4T3s2R1q0P9o8","tokenExpiry":"2031-07-31T00:00:00.000","idPrefix":"AB","serverIds":[21],"companyCode":"SOUTH","serial":"SN-0002"},)"
        R"({"type":"local-only","folder":"Training","token":"M1n2B3v4C5x6Z7l8K9j0H1g2","tokenExpiry":"2031-08-31T00:00:00.000","idPrefix":"AC","serverIds":[],"companyCode":"TRAIN","serial":"SN-0003"}])";
    const std::string hidden = StringTools::hideValue(sample);
    print("hidden: " + hidden);
    return hidden;
}

// --- Tests still to come ---

void Example::toUpper() { throw std::runtime_error("not built"); }
void Example::changeAgent() { throw std::runtime_error("not built"); }
void Example::_id() { throw std::runtime_error("not built"); }
void Example::_printSearch() { throw std::runtime_error("not built"); }
void Example::testTableLastSync() { throw std::runtime_error("not built"); }
void Example::testSearchName() { throw std::runtime_error("not built"); }
void Example::_testVat() { throw std::runtime_error("not built"); }
void Example::_history() { throw std::runtime_error("not built"); }
void Example::_export() { throw std::runtime_error("not built"); }
void Example::_internet() { throw std::runtime_error("not built"); }
void Example::_gen() { throw std::runtime_error("not built"); }
void Example::_expression() { throw std::runtime_error("not built"); }
void Example::_tryDic() { throw std::runtime_error("not built"); }
void Example::_googleSheet() { throw std::runtime_error("not built"); }
void Example::_isResize() { throw std::runtime_error("not built"); }
std::string Example::_checkLayout() { throw std::runtime_error("not built"); }
void Example::_genCode(const DicTable&) { throw std::runtime_error("not built"); }
void Example::_genPrintCards(const std::string&, std::int64_t) { throw std::runtime_error("not built"); }
void Example::_genPrintControls(const std::vector<ExampleControl>&) { throw std::runtime_error("not built"); }
void Example::_displayVat(const std::string&) { throw std::runtime_error("not built"); }

}  // namespace neska
