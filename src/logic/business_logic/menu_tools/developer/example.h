#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/om_api/item.h"
#include "model/om_api/third_party.h"

namespace neska {

class DicTable;
struct GenControl;

// The size, the colour id and the batch or serial number of an item line; all empty at first.
struct ItemAttributes {
    std::string size;
    std::string colorId;
    std::string batchSerialNumber;
};

// One control of a screen form as the colour-grid test prints it: its type name, field name,
// label, value and initial value, as texts (the form engine lies above this layer).
struct ExampleControl {
    std::string typeName;
    std::string fieldName;
    std::string label;
    std::string value;
    std::string initialValue;
};

// What the colour-grid test asks of the screen router, installed by the screens layer.
struct ExampleScreenRouter {
    // The record ids of the cards of a list (table name, parent id).
    std::vector<std::string> (*listCards)(const std::string& tableName, std::int64_t parentId) = nullptr;
    std::string (*listTitle)(const std::string& tableName) = nullptr;
    // The form controls of a new record of the table.
    std::vector<ExampleControl> (*formControls)(const std::string& tableName) = nullptr;
    // Saves a new colour grid with these first two control values; the empty text when saved,
    // otherwise the screen object's last error.
    std::string (*saveColorGrid)(const std::string& code, const std::string& name) = nullptr;
    // Puts a text on the clipboard (from any thread).
    void (*setClipboard)(const std::string& text) = nullptr;
};

// The numbered developer tests. Every member is static and blocking: the example screen runs
// main on a background worker, so that no test holds the window thread.
class Example {
public:
    // The registry: the test numbers written in decimal ("39" down to "1", no "16") with their
    // labels, in that order.
    static const std::vector<std::pair<std::string, std::string>>& map();
    // The label of a number, none when the registry has no entry for it.
    static std::optional<std::string> label(int number);
    // True for the tests that change data here or on the server: the screen asks first.
    static bool changesData(int number);

    // Runs the test of the number and answers the result text (or "Error: " and the failure).
    static std::string main(int number);

    // One line on the debug console; also kept in the thread's capture list while one is set.
    static void print(const std::string& line);
    // Sets (or, with null, clears) the list that keeps this thread's printed lines.
    static void setPrintCapture(std::vector<std::string>* lines);
    // The development log channel of the debugging tools (neither the console nor the daily log):
    // its last 100 lines, oldest first.
    static void developmentLog(const std::string& line);
    static std::vector<std::string> developmentLines();

    // The tests of the runner and their helpers.
    static std::string addPeppol();
    static std::string getMyCompany();
    static std::string printTestReceipt();
    static std::string testBridgeLDAO();
    static std::string _testZavivi();
    static std::string _checkLayout();
    static std::string hideValue();
    static void _logError();
    static void toUpper();
    static void changeAgent();
    static void _id();
    static void _processReturnedValueFromValidate(const std::string& command);
    static void _genCode(const DicTable& table);
    static void _genPrintCards(const std::string& tableName, std::int64_t parentId);
    static void _genPrintControls(const std::vector<ExampleControl>& controls);
    static void _displayVat(const std::string& countryCode);
    static void _printSearch();
    static void testTableLastSync();
    static void testSearchName();
    static void _testVat();
    static void _history();
    static void _export();
    static void _internet();
    static void _gen();
    static void _expression();
    static void _tryDic();
    static void _googleSheet();
    static void _isResize();

    // The tests that read or write stored records directly, and the point-of-sale walk-through.
    static void exampleDoc();
    static void _cashDrawer();
    static void _createCustomer();
    static void _inventory();
    static void _json();
    static void _synchronization();
    static void _deleteDocs();
    static void _exportCust();
    static void _storeCreate();
    static void _jsonDecode();
    static std::string _unSyncDeleted();
    static std::string addChars();
    static std::string testSqlite();
    static ItemAttributes getSizeColorBatchSerial(const Item& item);
    static void _displayCust(const std::vector<ThirdParty>& thirdParties);
    static void _displayStock(const Item& item);
    static void _storeCreateDisplay();

    // Whether the next run of the third-party export test asks for a transactional export run;
    // kept for the life of the program and flipped after every run of that test.
    static inline std::atomic<bool> exportCustTransactional{false};

    // The screen router's side of the colour-grid test; installed at start-up.
    static void installScreenRouter(const ExampleScreenRouter& router);
    static const ExampleScreenRouter& screenRouter();
};

}  // namespace neska
