/*
 * Drives eleven record types through their shared BaseOM interface, to pin down the JSON they read
 * and write, their table rows and their descriptions. The JSON tests go through tables of text:
 * read() looks a class name up in factories(), creates an empty record and fills it from the text,
 * and the result is compared as text or field by field through the schema. payloads() holds one
 * full sample per type and feeds both the round trip and the test that reads the base keys alone.
 * The row and description tests build their records in code and compare exact strings, blanks
 * included.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

#include "model/om_api/barcode.h"
#include "model/om_api/batch_serial.h"
#include "model/om_api/color.h"
#include "model/om_api/color_grid.h"
#include "model/om_api/discount.h"
#include "model/om_api/inventory.h"
#include "model/om_api/item.h"
#include "model/om_api/item_component.h"
#include "model/om_api/item_min_stock.h"
#include "model/om_api/item_price.h"
#include "model/om_api/record_json.h"
#include "model/om_api/size_grid.h"

using namespace neska;

namespace {

using Factory = std::function<std::unique_ptr<BaseOM>()>;

// The record type is fixed by the template argument, so the lambda captures nothing, and each call
// makes a new record with default values. The unique_ptr<R> converts to the unique_ptr<BaseOM>
// that Factory returns.
template <typename R>
Factory maker() {
    return [] { return std::make_unique<R>(); };
}

// Maps a class name to the maker of its record. The map is built on the first call and then
// shared. A key has to equal the className of the record's schema, which the round trip test
// checks, and also the class names used in payloads() and in the case tables.
const std::map<std::string, Factory>& factories() {
    static const std::map<std::string, Factory> m = {
        {"Item", maker<Item>()},
        {"ItemPrice", maker<ItemPrice>()},
        {"ItemComponent", maker<ItemComponent>()},
        {"ItemMinStock", maker<ItemMinStock>()},
        {"Barcode", maker<Barcode>()},
        {"BatchSerial", maker<BatchSerial>()},
        {"Color", maker<Color>()},
        {"ColorGrid", maker<ColorGrid>()},
        {"SizeGrid", maker<SizeGrid>()},
        {"Inventory", maker<Inventory>()},
        {"Discount", maker<Discount>()},
    };
    return m;
}

// Fills a new record from JSON text. Fields whose keys are not in the text are left to
// readJsonText, which gives most of them their default. An unknown class name throws from at(),
// and a TypeError from the reading passes through to the caller, which the type error test relies
// on.
std::unique_ptr<BaseOM> read(const std::string& cls, const std::string& text) {
    auto r = factories().at(cls)();
    r->readJsonText(text);
    return r;
}

// The nine base keys in the order in which a record writes them. The text is left open after a
// comma: a test either appends the own keys with their closing brace, or turns that last comma
// into the brace. The customs value is a text that itself contains JSON, so its escaped quotes
// must survive the round trip.
const std::string kBase =
    R"({"sqlid":1042,"deleted":false,"options":"","customs":"{\"shelf\":\"B4\"}",)"
    R"("s_credate":"2024-03-05T10:00:00.000","s_moddate":"2024-03-06T08:15:30.250Z","s_creuid":"AB JO",)"
    R"("s_moduid":"AB MA","uuid":"8c5e0f3a-db1b-11ee-9c42-0242ac120002",)";

// One sample per record type. The text to read is kBase followed by own.
struct Payload {
    std::string cls;
    std::string own;  // the own keys, after the base keys
    // Number of keys in the whole object, base keys included: BatchSerial has 9 base keys and 4
    // own ones, so 13.
    size_t keys;
};

// The samples are written exactly as the writer prints them, because the round trip compares text:
// own keys in writing order, no blanks between tokens, decimals with a fraction (149.0) and
// integers without one (14). A text value must not end in blanks here, since reading trims them
// and the output would differ. Empty list entries, as in "anas":["A1",""], are kept and written
// back. A field added to a record needs its key at the right place in own and a higher keys count.
const std::vector<Payload>& payloads() {
    static const std::vector<Payload> p = {
        {"Item",
         R"("artid":"CHAIR-OAK","names":["Chaise chêne","Eiken stoel"],"family":"FURN","anas":["A1",""],)"
         R"("unit":"PCS","memo":"Line one\r\nLine two","insleep":false,"template":false,"discexcl":true,)"
         R"("outgdisc":false,"artaccid":"GOODS","category":"EU","colrange":"WOOD",)"
         R"("colorlist":"01-Oak-3359829\r\n02-Walnut-1644912","saleprice":149.0,"saleprics":[149.0,159.0],)"
         R"("saledisc":5.0,"qtytarifs":[1.0,10.0],"coeftarifs":[1.0,0.95],"saletarifs":[149.0,141.55],)"
         R"("catalogues":[180.29,171.28],"coeffinal":1.21,"finalprice":180.29,"finalpris":[180.29,192.39],)"
         R"("vatid":"21","vatid2":"0IC","vatid3":"0EX","saleacc1":"700000","saleacc2":"700100",)"
         R"("saleacc3":"700200","saleqty":1.0,"buyartid":"SUP-778","custid":"WOODCO","buydelay":14,"coef":2.2,)"
         R"("buyprice":67.73,"buyprices":[67.73,72.0],"discount":3.5,"buyvatpc":21.0,"expensetyp":2,)"
         R"("expenses":1.5,"pcsalepric":54.55,"pctarifs":[54.55,52.1],"co2sotype":3,"buyqty":12.0,)"
         R"("buyvatid":"21","buyvatid2":"0IC","buyvatid3":"0EX","buyacc1":"604000","buyacc2":"604100",)"
         R"("buyacc3":"604200","intrastat":"94016100","cntryprod":"BE","kg":7.25,"t_bebat":"",)"
         R"("t_bebatqty":0.0,"t_bebatwt":0.0,"t_recupel":"","t_reprobel":"","t_auvibel":"","t_auvitime":0.0,)"
         R"("t_fostplus":"FP1","minqty":4.0,"maxqty":40.0,"stocktype":1,"rotation":90,"wardelay":"2Y",)"
         R"("artpart":false,"compound":false,"proprice":0.0,"compotype":1,"fidel":false,"fideldisc":2.5,)"
         R"("barcodecre":3,"sb_outqty":false})",
         84},
        {"ItemPrice",
         R"("priceid":"P000123","type":6,"id":"CHAIR-OAK","custid":"SHOP01","color":"01","coef":1.0,)"
         R"("discount":10.0,"price":134.1,"prices":[134.1,143.1],"finalprice":162.26,"finalpris":[162.26,173.15],)"
         R"("qtymin":5.0,"qtymax":0.0,"datefrom":"2024-01-01T00:00:00.000","dateto":"2024-12-31T23:59:59.000",)"
         R"("custref":"SH-CH-OAK","currid":"EUR","delay":7,"custlib":"Oak chair","tarif":2,"jnl":"SAL",)"
         R"("number":1187,"docdetid":"DR-88121","date":"2024-02-14T09:30:00.000Z","pccoef":12.5})",
         34},
        {"ItemComponent",
         R"("artid":"TABLE-SET","color":"01","order":1,"artpartid":"CHAIR-OAK","colorpart":"01","qty":4.0,)"
         R"("qtys":[4.0,0.0],"memo":"","level":1,"parttype":"MAIN"})",
         19},
        {"ItemMinStock",
         R"("artid":"CHAIR-OAK","stkid":"MAIN","color":"01","minqty":4.0,"minqtys":[1.0,2.5],"maxqty":40.0,)"
         R"("maxqtys":[10.0,20.0]})",
         16},
        {"Barcode",
         R"("barcodeid":"BC00017","barcode":"5412345678908","artid":"CHAIR-OAK","color":"01","size":"M",)"
         R"("index":1,"qty":1.0})",
         16},
        {"BatchSerial",
         R"("lotserid":"SN-2024-0042","artid":"DRILL-X","color":"","saleendwar":"2026-03-05T00:00:00.000"})",
         13},
        {"Color", R"("colrange":"WOOD","color":"01","libs":["Chêne","Eik"],"rgb":3359829})", 13},
        {"ColorGrid", R"("colrange":"WOOD","libs":["Bois","Hout"]})", 11},
        {"SizeGrid",
         R"("category":"EU","libs":["Tailles EU","EU maten"],"buypricat":false,"salpricat":true,)"
         R"("prodqtycat":false,"categorys":["S","M","L",""],"copytos":[0,1,2,0],"copyqtys":[0,0,0,0],)"
         R"("hides":[false,false,true,false]})",
         18},
        {"Inventory",
         R"("artid":"CHAIR-OAK","color":"01","stkid":"MAIN","lotserid":"","stock":17.0,"stocks":[7.0,10.0]})",
         15},
        {"Discount",
         R"("discountid":"D0007","type":2,"fields":["SHOP01","FURN",""],"fieldsmax":["","",""],"order":10,)"
         R"("discount":0.0,"upoutvat":120.0,"unitprice":145.2,"datefrom":"2024-01-01T00:00:00.000","dateto":null})",
         19},
    };
    return p;
}

const std::string kUuid = "8c5e0f3a-db1b-11ee-9c42-0242ac120002";
// Titles of the columns that end each row. "id" and "sqlid" are filled to eight places plus a
// separating blank, and the 32 blanks bring "uuid" to the 36 characters of a uuid.
const std::string kTitleTail = "d id       sqlid    uuid" + std::string(32, ' ') + " s_moduid ";

}  // namespace

// Comparing text instead of parsed values also covers key order, number format and escapes.
TEST(ItemRecordsTest, ServerPayloadsRoundTripToTheSameText) {
    for (const Payload& p : payloads()) {
        std::string text = kBase + p.own;
        auto r = read(p.cls, text);
        EXPECT_EQ(r->schema().className, p.cls);
        EXPECT_EQ(r->toJsonText(), text) << p.cls;
        EXPECT_EQ(recordToJson(*r).size(), p.keys) << p.cls;
    }
}

// A new record writes its full set of keys, with null, zero or an empty list where nothing is set.
// A new Item therefore has the same 84 keys as the filled sample.
TEST(ItemRecordsTest, NewRecordsWriteAbsentMemosAndDatesAsNullAndListsEmpty) {
    Json item = recordToJson(Item());
    EXPECT_EQ(item.size(), 84u);
    EXPECT_TRUE(item["memo"].is_null());
    EXPECT_TRUE(item["colorlist"].is_null());
    for (const char* list : {"names", "anas", "saleprics", "qtytarifs", "coeftarifs", "saletarifs", "catalogues",
                             "finalpris", "buyprices", "pctarifs"})
        EXPECT_EQ(item[list], Json::array()) << list;
    EXPECT_EQ(item["saleprice"].dump(), "0.0");  // a decimal stays a decimal
    EXPECT_EQ(item["buydelay"].dump(), "0");
    // isOrderComputed is a property of Item that getField can reach, but it has no JSON key: it is
    // not written here, and a value sent under that name is ignored when reading.
    EXPECT_FALSE(item.contains("isOrderComputed"));

    // The own keys of new records, after the nine base keys.
    auto own = [](const BaseOM& r) {
        Json j = recordToJson(r);
        std::string all = j.dump();
        // Cuts the text just after the empty uuid, the last base key; the searched text is 10
        // characters long. What remains starts at the first own key, so the expected texts have a
        // closing brace but no opening one.
        return all.substr(all.find(R"("uuid":"",)") + 10);
    };
    // Zeros show the kind of the field: "coef":0.0 is a decimal, "type":0 an integer. Unset dates
    // are written as null and not left out.
    EXPECT_EQ(own(ItemPrice()),
              R"("priceid":"","type":0,"id":"","custid":"","color":"","coef":0.0,"discount":0.0,"price":0.0,)"
              R"("prices":[],"finalprice":0.0,"finalpris":[],"qtymin":0.0,"qtymax":0.0,"datefrom":null,)"
              R"("dateto":null,"custref":"","currid":"","delay":0,"custlib":"","tarif":0,"jnl":"","number":0,)"
              R"("docdetid":"","date":null,"pccoef":0.0})");
    EXPECT_EQ(own(ItemComponent()),
              R"("artid":"","color":"","order":0,"artpartid":"","colorpart":"","qty":0.0,"qtys":[],"memo":null,)"
              R"("level":0,"parttype":""})");
    EXPECT_EQ(own(Barcode()), R"("barcodeid":"","barcode":"","artid":"","color":"","size":"","index":0,"qty":0.0})");
    EXPECT_EQ(own(BatchSerial()), R"("lotserid":"","artid":"","color":"","saleendwar":null})");
    EXPECT_EQ(own(SizeGrid()),
              R"("category":"","libs":[],"buypricat":false,"salpricat":false,"prodqtycat":false,"categorys":[],)"
              R"("copytos":[],"copyqtys":[],"hides":[]})");
    EXPECT_EQ(own(Discount()),
              R"("discountid":"","type":0,"fields":[],"fieldsmax":[],"order":0,"discount":0.0,"upoutvat":0.0,)"
              R"("unitprice":0.0,"datefrom":null,"dateto":null})");
}

// Reading differs from creating in one point: a memo whose key is not in the text becomes a
// present, empty text, while in a new record it is absent and written as null. The other own
// fields keep the values of a new record.
TEST(ItemRecordsTest, BaseKeysAloneGiveEmptyOwnFieldsWithMemosPresent) {
    for (const Payload& p : payloads()) {
        std::string base = kBase;
        // Replaces the trailing comma of kBase, which closes the object after the base keys.
        base.back() = '}';
        auto r = read(p.cls, base);
        auto fresh = factories().at(p.cls)();
        // These are the own fields. A base field such as the sqlid would differ from the fresh
        // record, because the text does set it.
        for (const FieldInfo& f : r->schema().fields) {
            FieldValue v = f.get(*r);
            if (f.kind == FieldKind::OptText)
                EXPECT_EQ(v, FieldValue(std::string())) << p.cls << "." << f.property;  // read memos are present
            else
                EXPECT_EQ(v, f.get(*fresh)) << p.cls << "." << f.property;
        }
        // Shows that the text was really read, as the loop above mostly finds default values.
        EXPECT_EQ(r->externalIntId, 1042);
    }
}

TEST(ItemRecordsTest, ValuesConvertByTheFieldKind) {
    // The type of expected matters as well as its value: int64_t for integer fields, double for
    // decimals, and std::monostate for a date that is absent.
    struct Case {
        const char* cls;
        const char* json;
        const char* property;
        FieldValue expected;
    };
    using Doubles = std::vector<double>;
    // Texts lose trailing white space but keep leading blanks: "  CHAIR   " gives "  CHAIR".
    // Decimals sent for integer fields are cut, not rounded, so 3.7 gives 3 and 3.9 gives 3. Null
    // gives false, 0.0 or an empty list, and inside a list of texts it gives an empty text, so
    // later entries keep their position. An empty or unreadable date text gives no date instead of
    // an error, and a date with an offset is moved to UTC: 10:20:30+01:00 becomes 09:20:30.
    const Case cases[] = {
        {"Item", R"({"artid":"  CHAIR   "})", "itemId", std::string("  CHAIR")},
        {"Item", R"({"names":["Chair \t","Stoel "]})", "names", std::vector<std::string>{"Chair", "Stoel"}},
        {"Item", R"({"insleep":null})", "isHidden", false},
        {"Item", R"({"buydelay":3.7})", "purchaseDelayInDay", int64_t{3}},
        {"Item", R"({"kg":2})", "intrastatWeightKg", 2.0},
        {"Item", R"({"saleprics":[10,12.5]})", "salePrices", Doubles{10.0, 12.5}},
        {"Item", R"({"saleprics":null})", "salePrices", Doubles{}},
        {"Item", R"({"isOrderComputed":true})", "isOrderComputed", false},
        {"ItemPrice", R"({"type":2.0})", "type", int64_t{2}},
        {"ItemPrice", R"({"qtymin":5})", "qtyFrom", 5.0},
        {"ItemPrice", R"({"datefrom":""})", "dateFrom", std::monostate{}},
        {"ItemPrice", R"({"datefrom":"31/12/2024"})", "dateFrom", std::monostate{}},
        {"ItemPrice", R"({"datefrom":"2024-01-31T10:20:30+01:00"})", "dateFrom", DateTime::utc(2024, 1, 31, 9, 20, 30)},
        {"ItemComponent", R"({"order":2.9})", "order", int64_t{2}},
        {"ItemComponent", R"({"qty":3})", "qty", 3.0},
        {"ItemMinStock", R"({"minqtys":[1,2.5]})", "minQtys", Doubles{1.0, 2.5}},
        {"Barcode", R"({"number":12345})", "number", int64_t{0}},
        {"Barcode", R"({"index":1.0})", "indexOfSize", int64_t{1}},
        {"Barcode", R"({"qty":null})", "qty", 0.0},
        {"BatchSerial", R"({"saleendwar":""})", "saleEndWarranty", std::monostate{}},
        {"Color", R"({"libs":["Oak ",null,"Eik"]})", "names", std::vector<std::string>{"Oak", "", "Eik"}},
        {"SizeGrid", R"({"buypricat":null})", "isPurchasePricePerSize", false},
        {"SizeGrid", R"({"copytos":[0,2.0,3.9]})", "copyPriceToIndexs", std::vector<int64_t>{0, 2, 3}},
        {"SizeGrid", R"({"categorys":["S","",""]})", "sizes", std::vector<std::string>{"S", "", ""}},
        {"Inventory", R"({"artid":"X"})", "batchSerialNumber", std::string()},
        {"Discount", R"({"order":10.0})", "evaluationOrder", int64_t{10}},
        {"Discount", R"({"upoutvat":12})", "unitPrice", 12.0},
        {"Discount", R"({"unitprice":14.52})", "finalPrice", 14.52},
    };
    for (const Case& c : cases) {
        auto r = read(c.cls, c.json);
        // The property has to exist on the record, because the result of getField is dereferenced
        // directly. It is the property name, not the JSON key: "upoutvat" is checked through
        // unitPrice, and "unitprice" through finalPrice.
        EXPECT_EQ(*r->getField(c.property), c.expected) << c.cls << " " << c.json;
    }

    // The crossed keys travel back under the same keys.
    Discount d = BaseOM::fromJsonText<Discount>(R"({"upoutvat":12,"unitprice":14.52})");
    Json j = recordToJson(d);
    // The 12 was sent as an integer but comes back as 12.0, because the field holds a decimal.
    // Such input does not round trip to the same text.
    EXPECT_EQ(j["upoutvat"].dump(), "12.0");
    EXPECT_EQ(j["unitprice"].dump(), "14.52");

    // Red is the lowest byte of the colour number, so 255 is pure red.
    Color red = BaseOM::fromJsonText<Color>(R"({"rgb":255})");
    EXPECT_EQ(std::make_tuple(red.red(), red.green(), red.blue()), std::make_tuple(255, 0, 0));
}

// Marks where conversion stops. Numbers sent as text are refused, even "1", and so are numbers
// sent for a text. A single text is not taken as a list of one. Null is refused inside lists of
// numbers or booleans, although it is accepted for such a list as a whole and inside a list of
// texts. A date sent as a number throws, whereas an unreadable date text is read as no date.
TEST(ItemRecordsTest, ValuesOfTheWrongJsonKindAreTypeErrors) {
    const std::pair<const char*, const char*> cases[] = {
        {"Item", R"({"stocktype":"1"})"},
        {"Item", R"({"artid":12})"},
        {"Item", R"({"insleep":"F"})"},
        {"Item", R"({"memo":false})"},
        {"Item", R"({"names":"Chair"})"},
        {"Item", R"({"saleprics":[1,"2"]})"},
        {"ItemPrice", R"({"price":"12.50"})"},
        {"ItemPrice", R"({"datefrom":20240101})"},
        {"ItemComponent", R"({"level":"1"})"},
        {"ItemMinStock", R"({"minqtys":[1,null]})"},
        {"Barcode", R"({"barcode":5412345678908})"},
        {"BatchSerial", R"({"saleendwar":true})"},
        {"Color", R"({"rgb":"255"})"},
        {"ColorGrid", R"({"libs":[1]})"},
        {"SizeGrid", R"({"hides":[true,null]})"},
        {"SizeGrid", R"({"copytos":[1,"2"]})"},
        {"Inventory", R"({"stock":"17"})"},
        {"Discount", R"({"fields":"SHOP01"})"},
    };
    for (const auto& [cls, json] : cases) EXPECT_THROW(read(cls, json), TypeError) << cls << " " << json;
}

// A row is the record's own columns, the deleted flag, and then the ids and the modifying user.
// Each column is filled with blanks to its width, or cut to it, and followed by one blank.
TEST(ItemRecordsTest, RowsHaveTheOwnColumnsThenTheCommonTail) {
    // Gives id and externalIntId different values, so that a swap of the "id" and "sqlid" columns
    // would show.
    auto stamp = [](BaseOM& r) {
        r.id = 42;
        r.externalIntId = 1042;
        r.sysUId = kUuid;
        r.sysModificationUserId = "AB MA";
    };
    const std::string tail = "42       1042     " + kUuid + " AB MA ";  // after the "d" column

    Item item;
    // 25 characters for a column of 20: the row keeps "CHAIR-OAK-EXTRA-LONG".
    item.itemId = "CHAIR-OAK-EXTRA-LONG-CODE";
    stamp(item);
    ItemPrice price;
    price.itemPriceId = "P000123";
    price.type = 6;
    price.itemIdFamilyCode = "CHAIR-OAK";
    price.thirdPartyId = "SHOP01";
    price.colorId = "01";
    price.discountPc = 10;
    price.price = 134.1;
    stamp(price);
    ItemComponent comp;
    comp.itemId = "TABLE-SET";
    comp.itemColorId = "01";
    comp.order = 1;
    comp.componentItemId = "CHAIR-OAK";
    comp.componentColorId = "01";
    stamp(comp);
    ItemMinStock min;
    min.itemId = "CHAIR-OAK";
    min.warehouseCode = "MAIN";
    min.colorId = "01";
    min.minQty = 4;
    min.maxQty = 40;
    // The quantities per size do not appear in the row, which shows minQty alone, as 4.00.
    min.minQtys = {1, 2};
    stamp(min);
    Barcode bc;
    bc.barcodeId = "BC00017";
    bc.barcode = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    bc.itemId = "CHAIR-OAK";
    bc.colorId = "01";
    bc.size = "M";
    stamp(bc);
    BatchSerial bs;
    bs.batchSerialNumber = "SN-2024-0042";
    bs.itemId = "DRILL-X";
    stamp(bs);
    Color color;
    color.colorGridId = "WOOD";
    color.colorId = "01";
    stamp(color);
    ColorGrid grid;
    grid.colorGridId = "WOOD";
    stamp(grid);
    SizeGrid sizes;
    sizes.sizeGridId = "EU";
    stamp(sizes);
    // Copied after stamp(), so the copy has the same ids and user in its tail.
    SizeGrid named = sizes;
    // The width counts characters, not bytes. The accented letter takes two bytes in UTF-8, yet
    // the row still shows 20 characters, up to and including the hyphen; a cut at 20 bytes would
    // lose the hyphen. The second name is not shown.
    named.names = {"Tailles européennes-longues", "EU maten"};
    Discount disc;
    disc.discountId = "D0007";
    disc.type = 2;
    disc.deleted = true;
    stamp(disc);
    Discount withField = disc;
    // The copy took over the deleted mark, which must be cleared because the loop below expects a
    // blank flag.
    withField.deleted = false;
    withField.fieldValues = {"SHOP01", "FURN"};

    struct Case {
        const BaseOM* record;
        std::string title;
        // Own columns only; the loop adds the flag and the tail.
        std::string row;
    };
    // Rows print decimals with two places, so 134.1 becomes 134.10. A title ending in # stands for
    // the first entry of a list, and its column stays blank when the list is empty, as for sizes.
    const Case cases[] = {
        {&item, "artid                ", "CHAIR-OAK-EXTRA-LONG "},
        {&price, "priceid    type id                   custid     color discount price        ",
         "P000123    6    CHAIR-OAK            SHOP01     01    10.00    134.10       "},
        {&comp, "artid                color order artpartid            colorpart ",
         "TABLE-SET            01    1     CHAIR-OAK            01        "},
        {&min, "artid                stkid color minqty     ", "CHAIR-OAK            MAIN  01    4.00       "},
        {&bc, "barcodeid  barcode              artid                color size       ",
         "BC00017    ABCDEFGHIJKLMNOPQRST CHAIR-OAK            01    M          "},
        {&bs, "lotserid        artid                color ", "SN-2024-0042    DRILL-X                    "},
        {&color, "colrange   color ", "WOOD       01    "},
        {&grid, "colrange   ", "WOOD       "},
        {&sizes, "category   lib#                 ", "EU         " + std::string(21, ' ')},
        {&named, "category   lib#                 ", "EU         Tailles européennes- "},
        {&withField, "discountid type field#               ", "D0007      2    SHOP01               "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.record->rowTitle(), c.title + kTitleTail) << c.record->schema().className;
        // The two blanks are the empty deleted flag and its separator. A deleted record has "X "
        // there.
        EXPECT_EQ(c.record->rowString(), c.row + "  " + tail) << c.record->schema().className;
    }
    // Deleted, and no criterion value: 20 blanks.
    EXPECT_EQ(disc.rowString(), "D0007      2    " + std::string(21, ' ') + "X " + tail);
    // The row cuts the barcode, the JSON keeps it whole.
    EXPECT_EQ(recordToJson(bc)["barcode"], "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // Stock positions have only the tail; a record never stored shows the first 8 characters of its id.
    Inventory inv;
    EXPECT_EQ(inv.rowTitle(), kTitleTail);
    // Two characters for the flag column, eight for the cut id and one separator make the 11
    // compared.
    EXPECT_EQ(inv.rowString().substr(0, 11), "  -9223372 ");
}

// Descriptions label values with property names, not JSON keys. An empty text keeps its label,
// which leaves two blanks after the equals sign, and decimals print as 10.0 or 134.1, without the
// two fixed places of the rows.
TEST(ItemRecordsTest, DescriptionsNameTheLabelledFields) {
    Item item;
    item.itemId = "CHAIR-OAK";
    item.externalIntId = 7;
    item.sysUId = "u-1";
    ItemPrice price;
    price.itemPriceId = "P1";
    price.type = 6;
    price.itemIdFamilyCode = "CHAIR-OAK";
    price.discountPc = 10;
    price.price = 134.1;
    ItemComponent comp;
    comp.itemId = "SET";
    comp.order = 2;
    comp.componentItemId = "LEG";
    ItemMinStock min;
    min.itemId = "A";
    min.warehouseCode = "MAIN";
    min.minQty = 4;
    Barcode bc;
    bc.barcodeId = "B1";
    bc.barcode = "5412345678908";
    BatchSerial bs;
    bs.batchSerialNumber = "SN1";
    bs.itemId = "A";
    Color color;
    color.colorGridId = "WOOD";
    color.colorId = "01";
    ColorGrid grid;
    grid.colorGridId = "WOOD";
    SizeGrid sizes;
    sizes.sizeGridId = "EU";
    SizeGrid named = sizes;
    // Only the first entry of the list is described, as names[0]. With an empty list the label is
    // left out too, as the expected text for sizes shows.
    named.names = {"Tailles EU", "EU maten"};
    Inventory inv;
    inv.itemId = "A";
    inv.warehouseCode = "MAIN";
    inv.stockQty = 17;
    // Set so that the last check means something: toString(true) must leave this id out for a
    // stock position.
    inv.externalIntId = 9;
    Discount disc;
    disc.discountId = "D7";
    disc.type = 2;
    Discount withField = disc;
    withField.fieldValues = {"SHOP01", "FURN"};

    const std::pair<const BaseOM*, std::string> cases[] = {
        {&item, "itemId = CHAIR-OAK "},
        {&price,
         "itemPriceId = P1 type = 6 itemIdFamilyCode = CHAIR-OAK thirdPartyId =  colorId =  discountPc = 10.0 "
         "price = 134.1 "},
        {&comp, "itemId = SET itemColorId =  order = 2 componentItemId = LEG componentColorId =  "},
        {&min, "itemId = A warehouseCode = MAIN colorId =  minQty = 4.0 "},
        {&bc, "barcodeId = B1 barcode = 5412345678908 itemId =  colorId =  size =  "},
        {&bs, "batchSerialNumber = SN1 itemId = A colorId =  "},
        {&color, "colorGridId = WOOD colorId = 01 "},
        {&grid, "colorGridId = WOOD "},
        {&sizes, "sizeGridId = EU "},
        {&named, "sizeGridId = EU names[0] = Tailles EU "},
        {&inv, "itemId = A colorId =  warehouseCode = MAIN batchSerialNumber =  stockQty = 17.0 "},
        {&disc, "discountId = D7 type = 2 "},
        {&withField, "discountId = D7 type = 2 fieldValues[0] = SHOP01 "},
    };
    for (const auto& [record, expected] : cases) EXPECT_EQ(record->toString(), expected) << record->schema().className;

    // The ids follow the labelled fields only when asked for; the table above expects the same
    // item without them.
    EXPECT_EQ(item.toString(true), "itemId = CHAIR-OAK externalIntId = 7 sysUId = u-1 ");
    EXPECT_EQ(inv.toString(true), inv.toString());  // stock positions never add the ids
}
