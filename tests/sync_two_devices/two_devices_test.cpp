// Two devices of one company kept in step through one server: each edits while the other does
// too, both synchronise, and the two folders and the server end with the same records.

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/services/background_worker.h"
#include "base/services/cache_service.h"
#include "base/services/folder_hooks.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "logic/services/settings_service.h"
#include "logic/services/sync_service_export.h"
#include "logic/services/sync_service_import.h"
#include "store/dao/doc_rows_payments_dao.h"
#include "store/dao/item_dao.h"
#include "store/dao/third_party_dao.h"
#include "store/dao_client/action_type_ldao.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/inventory_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/synchronization_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "store/dao_sqlite/doc_sdao.h"
#include "store/services/sqlite_service.h"
#include "support/ended_run.h"
#include "support/folder_state.h"
#include "support/must.h"
#include "support/rest_docrowpay.h"
#include "support/rest_server.h"
#include "support/temp_dir.h"

namespace neska {
namespace {

using test::must;
using ServerJson = test::RestServer::Json;
using Failure = test::RestServer::Failure;

constexpr const char* kDeviceToken = "tok-acme-0123456789";
constexpr const char* kWarehouse = "W1";

// Every table the import list reads from the server.
const char* const kServerTables[] = {
    "codes", "incodes", "anacode", "anastru", "field",   "table",  "status",     "jnl",    "user",
    "ugroup", "rights", "dochead", "docdet",  "docpay",  "pay",    "fidel",      "color",  "colrange",
    "discount", "histtype", "category", "agentpos", "art", "price", "artpart",   "stkmin", "barcode",
    "lotser", "stk",    "cust",    "pers",    "hist",    "histfolder", "attach"};

// The session, the settings caches and the connections are per thread: a device is one
// long-lived thread that runs the steps given to it, one at a time.
class DeviceThread {
public:
    DeviceThread() : thread_([this] { loop(); }) {}
    ~DeviceThread() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    DeviceThread(const DeviceThread&) = delete;
    DeviceThread& operator=(const DeviceThread&) = delete;

    // Runs step on the device's thread and waits for its end.
    void run(std::function<void()> step) {
        std::packaged_task<void()> task(std::move(step));
        std::future<void> done = task.get_future();
        {
            std::lock_guard lock(mutex_);
            steps_.push_back(std::move(task));
        }
        wake_.notify_all();
        done.get();
    }

private:
    void loop() {
        for (;;) {
            std::packaged_task<void()> task;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stopping_ || !steps_.empty(); });
                if (steps_.empty()) return;
                task = std::move(steps_.front());
                steps_.pop_front();
            }
            task();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::packaged_task<void()>> steps_;
    bool stopping_ = false;
    std::thread thread_;
};

struct Device {
    std::string folder;  // its folder under the one root folder of the process
    std::string prefix;  // its access prefix: the start of the ids and user stamps it makes
    std::optional<test::FolderState> state;  // made and dropped on the device's thread
    DeviceThread thread;
};

// What a device (or the server) holds, reduced to what must agree everywhere.
struct Picture {
    std::map<std::string, std::string> items;      // itemId -> name and price
    std::map<std::string, std::string> customers;  // thirdPartyId -> name
    std::map<std::string, std::string> docs;       // docId -> journal, number, customer, total, rows
    std::map<std::string, double> stock;           // itemId -> stock of the warehouse
    int64_t liveRecords = 0;                       // items, customers, documents and rows: a double shows here
    bool operator==(const Picture&) const = default;
};

bool postUnconfirmed(const std::string& code) {
    CacheService::clear();
    return FolderHooks::readSettingIsolate("post_unconfirmed_" + code, DynValue(false)).value().asBool();
}

std::string priceText(double v) { return std::to_string(static_cast<int64_t>(v * 100 + (v < 0 ? -0.5 : 0.5))); }

std::string firstName(const std::vector<std::string>& names) { return names.empty() ? std::string() : names[0]; }
std::string serverFirstName(const ServerJson& item) {
    auto it = item.find("names");
    if (it == item.end() || !it->is_array() || it->empty() || !(*it)[0].is_string()) return "";
    return (*it)[0].get<std::string>();
}

class TwoDevicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        oldBaseUrl = SessionService::baseUrl();
        for (const char* code : kServerTables) rest.addTable(code);
        docRowPay = test::installDocRowPay(rest);
        rest.start();
        // Process-wide: both devices speak to the same server.
        SessionService::setBaseUrl(rest.baseUrl());
        rest.seed("jnl", {{{"jnl", "VF"}, {"type", "CI"}, {"name", "Sales"}, {"stkid", kWarehouse},
                           {"uuid", "uuid-jnl-VF"}, {"s_moduid", "SV01"}}});
        a.folder = "acme_a";
        a.prefix = "AC";
        b.folder = "acme_b";
        b.prefix = "BD";
        for (Device* d : {&a, &b}) open(*d);
    }
    void TearDown() override {
        for (Device* d : {&a, &b}) {
            on(*d, [d] {
                BackgroundWorker::waitAll();
                d->state.reset();
            });
        }
        rest.stop();
        SessionService::setBaseUrl(oldBaseUrl);
    }

    // The server knows one folder name per request check; the devices' steps never overlap, so
    // the check follows the device that is speaking.
    void on(Device& d, std::function<void()> step) {
        rest.setExpectedAccess(kDeviceToken, d.folder);
        d.thread.run([&step] {
            step();
            BackgroundWorker::waitAll();
        });
    }
    // Local edits of both devices at the same time, each on its own thread; they speak to no server.
    void both(std::function<void()> onA, std::function<void()> onB) {
        std::future<void> other = std::async(std::launch::async, [&] { b.thread.run(onB); });
        a.thread.run(onA);
        other.get();
    }

    void open(Device& d) {
        on(d, [&d] {
            d.state.emplace();
            CloudDbAccess access;
            access.dbType = "logistics";
            access.dbName = d.folder;
            access.prefixId = d.prefix;
            access.dbToken = kDeviceToken;
            SessionService::setCloudDbAccess(access);
            ASSERT_TRUE(SqliteService::open(d.folder)) << SqliteService::lastError;
            // The test says when a device sends: no export starts by itself after a save.
            test::FolderTest::noAutomaticExport();
        });
    }

    // One forced export run of the device, carried out by its worker; the run as it ended.
    Synchronization exportRun(Device& d) {
        Synchronization ended;
        on(d, [&ended] {
            ExportAllOptions options;
            options.isForce = true;
            std::optional<Synchronization> run = SyncServiceExport::exportAll(options);
            ASSERT_NE(run, std::nullopt) << SyncServiceImport::lastSyncMessage();
            ended = test::endedRun(run);
        });
        return ended;
    }
    // Sends what the device marked for export; the export run ends with its own import.
    void sendAll(Device& d) {
        const Synchronization ended = exportRun(d);
        EXPECT_TRUE(ended.status == 2 || ended.status == 5) << ended.status << " " << ended.errorMessage;
        for (const SyncTable& t : ended.tables) EXPECT_EQ(t.errorMessage, "") << t.tableName;
        EXPECT_EQ(SyncServiceExport::pendingRetry(), std::nullopt);
        serverCountsStock();
    }

    void importAll(Device& d) {
        on(d, [] {
            std::optional<Synchronization> run = SyncServiceImport::importAll(true);
            ASSERT_NE(run, std::nullopt) << SyncServiceImport::lastSyncMessage();
            const Synchronization ended = test::endedRun(run);
            // 2: done; 5: the server had nothing new for this device.
            EXPECT_TRUE(ended.status == 2 || ended.status == 5) << ended.status << " " << ended.errorMessage;
            for (const SyncTable& t : ended.tables) EXPECT_EQ(t.errorMessage, "") << t.tableName;
        });
    }

    void sync(Device& d) {
        sendAll(d);
        importAll(d);
    }

    // The server keeps the stock: a sale takes its rows' quantities out of the warehouse.
    void serverCountsStock() {
        std::map<std::string, double> stock;
        for (const auto& row : rest.tables().live("docdet"))
            stock[row.data.value("artid", std::string())] -= row.data.value("qty", 0.0);
        std::map<std::string, int64_t> held;
        for (const auto& s : rest.tables().live("stk"))
            held[s.data.value("artid", std::string())] = s.sqlid;
        for (const auto& [itemId, qty] : stock) {
            ServerJson record = {{"artid", itemId}, {"color", ""},      {"stkid", kWarehouse}, {"lotserid", ""},
                                 {"stock", qty},    {"uuid", "uuid-stk-" + itemId}, {"s_moduid", "SV01"}};
            if (auto it = held.find(itemId); it != held.end()) {
                auto old = rest.tables().find("stk", it->second);
                if (old && old->data.value("stock", 0.0) == qty) continue;
                record["sqlid"] = it->second;
            }
            ASSERT_NE(rest.tables().put("stk", record), std::nullopt);
        }
    }

    // ---- What a device does ----

    static void makeItem(const std::string& itemId, const std::string& name, double price) {
        Item item = must(ItemLDAO::create());
        item.itemId = itemId;
        if (item.names.empty()) item.names.resize(1);
        item.names[0] = name;
        item.salePrice = price;
        ASSERT_EQ(ItemLDAO::save(item), "") << itemId;
    }
    static void makeCustomer(const std::string& id, const std::string& name) {
        ThirdParty t = must(ThirdPartyLDAO::create());
        t.thirdPartyId = id;
        t.thirdPartyCode = id;
        t.name = name;
        t.isCustomer = true;
        ASSERT_EQ(ThirdPartyLDAO::save(t), "") << id;
    }
    // A sale of the journal to the customer, one row per (item, quantity).
    static std::string makeSale(const std::string& customer, const std::vector<std::pair<std::string, double>>& lines) {
        const Journal journal = must(JournalLDAO::getByJournalIdSync("VF")).value();
        Doc doc = must(DocLDAO::createInJournal(journal, "", ""));
        doc.thirdPartyId = customer;
        doc.date = DateTime::local(2026, 3, 4, 10, 0);
        EXPECT_EQ(DocLDAO::save(doc), "");
        for (const auto& [itemId, qty] : lines) {
            const Item item = must(ItemLDAO::getByItemIdSync(itemId)).value();
            DocRow row = must(DocRowLDAO::newWithDoc(doc, &item));
            row.qty = qty;
            EXPECT_EQ(DocRowLDAO::rowComputePriceDiscountVatAmounts(doc, &item, row), "");
            EXPECT_EQ(DocRowLDAO::save(row, doc), "") << itemId;
        }
        EXPECT_EQ(DocLDAO::computeTotals(doc), "");
        EXPECT_EQ(DocLDAO::save(doc), "");
        return doc.docId;
    }
    static void changeFirstRowQty(const std::string& docId, double qty) {
        Doc doc;
        for (const Doc& d : must(DocSDAO().getListFilterSync()))
            if (d.docId == docId) doc = d;
        ASSERT_EQ(doc.docId, docId);
        std::vector<DocRow> rows = must(DocRowLDAO::getListOfDocSync(doc));
        ASSERT_FALSE(rows.empty());
        const Item item = must(ItemLDAO::getByItemIdSync(rows[0].itemId)).value();
        rows[0].qty = qty;
        ASSERT_EQ(DocRowLDAO::rowComputePriceDiscountVatAmounts(doc, &item, rows[0]), "");
        ASSERT_EQ(DocRowLDAO::save(rows[0], doc), "");
        ASSERT_EQ(DocLDAO::computeTotals(doc), "");
        ASSERT_EQ(DocLDAO::save(doc), "");
    }
    static void renameItem(const std::string& itemId, const std::string& name) {
        Item item = must(ItemLDAO::getByItemIdSync(itemId)).value();
        if (item.names.empty()) item.names.resize(1);
        item.names[0] = name;
        ASSERT_EQ(ItemLDAO::save(item), "");
    }
    static void renameCustomer(const std::string& id, const std::string& name) {
        ThirdParty t = must(ThirdPartyLDAO::getByThirdPartyIdSync(id)).value();
        t.name = name;
        ASSERT_EQ(ThirdPartyLDAO::save(t), "");
    }

    // ---- What is held ----

    static Picture localPicture() {
        Picture p;
        for (const Item& i : must(ItemLDAO::getListFilter(0, {}))) {
            if (i.deleted) continue;
            p.items[i.itemId] = firstName(i.names) + " " + priceText(i.salePrice);
            ++p.liveRecords;
        }
        for (const ThirdParty& t : must(ThirdPartyLDAO::getListFilter(0, {}))) {
            if (t.deleted) continue;
            p.customers[t.thirdPartyId] = t.name;
            ++p.liveRecords;
        }
        for (const Doc& d : must(DocSDAO().getListFilterSync())) {
            if (d.deleted) continue;
            ++p.liveRecords;
            std::string rows;
            for (const DocRow& r : must(DocRowLDAO::getListOfDocSync(d))) {
                if (r.deleted) continue;
                rows += " " + r.itemId + "x" + priceText(r.qty);
                ++p.liveRecords;
            }
            p.docs[d.docId] = d.journalId + "-" + std::to_string(d.number) + " " + d.thirdPartyId + " " +
                              priceText(d.amountToPay) + rows;
        }
        for (const auto& [itemId, _] : p.items)
            p.stock[itemId] = must(InventoryLDAO::itemStock(itemId, "", {kWarehouse}));
        return p;
    }
    Picture serverPicture() {
        Picture p;
        auto live = [&](const std::string& code) {
            std::vector<ServerJson> out;
            for (const auto& s : rest.tables().live(code)) out.push_back(s.data);
            if (code != "stk") p.liveRecords += static_cast<int64_t>(out.size());
            return out;
        };
        for (const ServerJson& i : live("art"))
            p.items[i.value("artid", "")] = serverFirstName(i) + " " + priceText(i.value("saleprice", 0.0));
        for (const ServerJson& t : live("cust")) p.customers[t.value("custid", "")] = t.value("name", "");
        const std::vector<ServerJson> rows = live("docdet");
        for (const ServerJson& d : live("dochead")) {
            std::string text;
            for (const ServerJson& r : rows)
                if (r.value("jnl", "") == d.value("jnl", "") && r.value("number", 0) == d.value("number", 0))
                    text += " " + r.value("artid", std::string()) + "x" + priceText(r.value("qty", 0.0));
            p.docs[d.value("docheadid", "")] = d.value("jnl", "") + "-" + std::to_string(d.value("number", int64_t{0})) +
                                           " " + d.value("thirdid", "") + " " + priceText(d.value("topay", 0.0)) +
                                           text;
        }
        for (const auto& [itemId, _] : p.items) p.stock[itemId] = 0;
        for (const ServerJson& s : live("stk")) p.stock[s.value("artid", "")] += s.value("stock", 0.0);
        return p;
    }
    Picture pictureOf(Device& d) {
        Picture p;
        on(d, [&p] { p = localPicture(); });
        return p;
    }

    test::RestServer rest;
    std::shared_ptr<test::DocRowPayRoutes> docRowPay;
    std::string oldBaseUrl;
    test::SandboxHome home;  // the one root folder of the process holds both folders
    Device a;
    Device b;
};

std::string describe(const Picture& p) {
    std::string out;
    for (const auto& [k, v] : p.items) out += "item " + k + ": " + v + "\n";
    for (const auto& [k, v] : p.customers) out += "customer " + k + ": " + v + "\n";
    for (const auto& [k, v] : p.docs) out += "doc " + k + ": " + v + "\n";
    for (const auto& [k, v] : p.stock) out += "stock " + k + ": " + priceText(v) + "\n";
    out += "live records: " + std::to_string(p.liveRecords) + "\n";
    return out;
}

TEST_F(TwoDevicesTest, EditsOnBothSidesMeetAndADeleteTravels) {
    for (Device* d : {&a, &b}) importAll(*d);

    // Both devices start items and customers at the same time.
    both(
        [] {
            makeItem("ITA", "Chair", 40);
            makeItem("ITA2", "Stool", 15);
            makeCustomer("CUA", "Alpha");
        },
        [] {
            makeItem("ITB", "Table", 120);
            makeItem("ITB2", "Lamp", 25.5);
            makeCustomer("CUB", "Beta");
        });
    sync(a);
    sync(b);
    importAll(a);

    // Each sells the other's goods to the other's customer and edits what the other made.
    std::string saleA, saleB, saleB2;
    both(
        [&saleA] {
            saleA = makeSale("CUB", {{"ITB", 2}, {"ITA", 1}});
            renameCustomer("CUB", "Beta renamed on A");
        },
        [&saleB, &saleB2] {
            saleB = makeSale("CUA", {{"ITA", 3}, {"ITB2", 4}});
            saleB2 = makeSale("CUA", {{"ITA2", 1}});
            renameItem("ITA", "Chair renamed on B");
        });
    sync(a);
    sync(b);
    importAll(a);

    const Picture server = serverPicture();
    const Picture onA = pictureOf(a);
    const Picture onB = pictureOf(b);
    EXPECT_EQ(onA, server) << "A:\n" << describe(onA) << "server:\n" << describe(server);
    EXPECT_EQ(onB, server) << "B:\n" << describe(onB) << "server:\n" << describe(server);
    EXPECT_EQ(server.items.size(), 4u);
    EXPECT_EQ(server.customers.size(), 2u);
    EXPECT_EQ(server.items.at("ITA").rfind("Chair renamed on B", 0), 0u);
    EXPECT_EQ(server.customers.at("CUB"), "Beta renamed on A");
    // Three sales, numbered once each by the server, nothing doubled.
    ASSERT_EQ(server.docs.size(), 3u);
    EXPECT_EQ(rest.tables().all("dochead").size(), 3u);
    EXPECT_EQ(rest.tables().all("docdet").size(), 5u);
    std::vector<std::string> numbers;
    for (const auto& [_, text] : server.docs) numbers.push_back(text.substr(0, text.find(' ')));
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<std::string>{"VF-1", "VF-2", "VF-3"}));
    EXPECT_EQ(server.stock.at("ITA"), -4);
    EXPECT_EQ(server.stock.at("ITB"), -2);
    EXPECT_EQ(server.stock.at("ITB2"), -4);
    EXPECT_EQ(server.stock.at("ITA2"), -1);
    // The totals travelled with the documents: 2 x 120 + 40 and 3 x 40 + 4 x 25.50, with 21% VAT.
    EXPECT_NE(server.docs.at(saleA).find(" CUB 33880 "), std::string::npos) << server.docs.at(saleA);
    EXPECT_NE(server.docs.at(saleB).find(" CUA 26862 "), std::string::npos) << server.docs.at(saleB);

    // A changes a sale that B made while B adds a customer: the sale keeps its number and rows.
    both([&saleB2] { changeFirstRowQty(saleB2, 5); }, [] { makeCustomer("CUC", "Gamma"); });
    sync(a);
    sync(b);
    importAll(a);
    const Picture changed = serverPicture();
    EXPECT_EQ(pictureOf(a), changed) << describe(pictureOf(a)) << "server:\n" << describe(changed);
    EXPECT_EQ(pictureOf(b), changed) << describe(pictureOf(b)) << "server:\n" << describe(changed);
    EXPECT_EQ(changed.docs.at(saleB2).substr(0, 5), server.docs.at(saleB2).substr(0, 5));
    EXPECT_NE(changed.docs.at(saleB2).find("ITA2x500"), std::string::npos) << changed.docs.at(saleB2);
    EXPECT_EQ(changed.stock.at("ITA2"), -5);
    EXPECT_EQ(changed.customers.size(), 3u);
    EXPECT_EQ(rest.tables().all("dochead").size(), 3u);
    EXPECT_EQ(rest.tables().all("docdet").size(), 5u);

    // A deletes an item nobody sold; B sees it go.
    on(a, [] { makeItem("ITX", "Spare", 1); });
    sync(a);
    importAll(b);
    ASSERT_EQ(pictureOf(b).items.count("ITX"), 1u);
    on(a, [] {
        Item spare = must(ItemLDAO::getByItemIdSync("ITX")).value();
        ASSERT_EQ(ItemLDAO::delete_(spare), "");
    });
    importAll(b);
    EXPECT_EQ(pictureOf(b).items.count("ITX"), 0u);
    on(b, [] {
        // Kept as a deleted record, not dropped.
        int64_t deleted = 0;
        for (const Item& i : must(ItemLDAO::getListFilter(0, {}))) deleted += i.itemId == "ITX" && i.deleted;
        EXPECT_EQ(deleted, 1);
    });
    bool deletedOnServer = false;
    for (const auto& s : rest.tables().all("art")) deletedOnServer |= s.deleted && s.data.value("artid", "") == "ITX";
    EXPECT_TRUE(deletedOnServer);
    EXPECT_EQ(pictureOf(a), pictureOf(b));
}

// A deletes what B changed last, once through the server's delete (items) and once as a posted
// deletion mark (action types, which have no server delete): after its next import B holds the
// record deleted too.
TEST_F(TwoDevicesTest, ADeleteOfWhatTheOtherDeviceChangedLastReachesIt) {
    struct Case {
        const char* name;
        std::function<void()> make;
        std::function<void()> rename;
        std::function<void()> remove;
        std::function<std::optional<bool>()> deletedHere;  // none: not held
    };
    const std::vector<Case> cases = {
        {"item",
         [] { makeItem("ITD", "Desk", 80); },
         [] { renameItem("ITD", "Desk renamed on B"); },
         [] {
             Item item = must(ItemLDAO::getByItemIdSync("ITD")).value();
             ASSERT_EQ(ItemLDAO::delete_(item), "");
         },
         [] {
             std::optional<bool> deleted;
             for (const Item& i : must(ItemLDAO::getListFilter(0, {})))
                 if (i.itemId == "ITD") deleted = i.deleted;
             return deleted;
         }},
        {"action type",
         [] {
             ActionType type = must(ActionTypeLDAO::create());
             type.actionTypeId = "CALL";
             type.code = "CALL";
             if (type.names.empty()) type.names.resize(1);
             type.names[0] = "Call";
             ASSERT_EQ(ActionTypeLDAO::save(type), "");
         },
         [] {
             ActionType type = must(ActionTypeLDAO::getByActionTypeIdSync("CALL")).value();
             if (type.names.empty()) type.names.resize(1);
             type.names[0] = "Call renamed on B";
             ASSERT_EQ(ActionTypeLDAO::save(type), "");
         },
         [] {
             ActionType type = must(ActionTypeLDAO::getByActionTypeIdSync("CALL")).value();
             type.deleted = true;
             ASSERT_EQ(ActionTypeLDAO::save(type), "");
         },
         [] {
             const int64_t id = must(ActionTypeLDAO::get_idFromActionTypeIdSync("CALL"));
             if (id == 0) return std::optional<bool>();
             return std::optional<bool>(must(ActionTypeLDAO::getSync(id)).value().deleted);
         }},
    };
    for (Device* d : {&a, &b}) importAll(*d);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        on(a, c.make);
        sync(a);
        importAll(b);
        on(b, c.rename);
        sync(b);
        importAll(a);
        on(a, c.remove);
        sync(a);
        importAll(b);
        std::optional<bool> onA, onB;
        on(a, [&] { onA = c.deletedHere(); });
        on(b, [&] { onB = c.deletedHere(); });
        EXPECT_EQ(onA, std::optional<bool>(true));
        EXPECT_EQ(onB, std::optional<bool>(true)) << "B still holds the record live";
    }
    const Picture onA = pictureOf(a);
    const Picture onB = pictureOf(b);
    EXPECT_EQ(onA, onB) << "A:\n" << describe(onA) << "B:\n" << describe(onB);
}

// The server stores a post and the answer is lost: the next export finds the record by its
// uuid instead of storing it twice, and the local record is confirmed.
TEST_F(TwoDevicesTest, AnAnswerLostAfterTheServerCommittedIsConfirmedNotDoubled) {
    importAll(a);
    on(a, [] { makeItem("ITL", "Lost answer", 9.9); });
    rest.failRoute("POST", "art", Failure::commitThenDrop().onlyFor(1));
    const Synchronization failed = exportRun(a);
    EXPECT_EQ(failed.status, 3);
    on(a, [] {
        const Item local = must(ItemLDAO::getByItemIdSync("ITL")).value();
        EXPECT_TRUE(local.isToSynchronize);
        EXPECT_EQ(local.externalIntId, 0);
        EXPECT_TRUE(postUnconfirmed("art"));
    });
    ASSERT_EQ(rest.tables().all("art").size(), 1u);

    sendAll(a);
    ASSERT_EQ(rest.tables().all("art").size(), 1u);
    const int64_t serverId = rest.tables().all("art").front().sqlid;
    on(a, [serverId] {
        const Item local = must(ItemLDAO::getByItemIdSync("ITL")).value();
        EXPECT_FALSE(local.isToSynchronize);
        EXPECT_EQ(local.externalIntId, serverId);
        EXPECT_FALSE(postUnconfirmed("art"));
    });
    importAll(b);
    EXPECT_EQ(pictureOf(b), pictureOf(a));
}

}  // namespace
}  // namespace neska
