/*
 * Checks four client records through their public members: the defaults of a new currency, the
 * text a plugin gives through its base class, the splitting of a plugin source's code text, and
 * the padding of a quantity list. The tests share nothing, so their order doesn't matter.
 */
#include <gtest/gtest.h>

#include "model/om_client/currency.h"
#include "model/om_client/doc_row_id_qtys.h"
#include "model/om_client/neska_plugin.h"
#include "model/om_client/neska_plugin_source.h"

using namespace neska;

TEST(ClientRecordsTest, NewCurrencyHasTwoDecimalsAndARateForOneFolderUnit) {
    Currency c;
    EXPECT_EQ(c.rate, 0.0);
    EXPECT_EQ(c.decimalsUnitPrice, 2);
    EXPECT_EQ(c.decimalsAmount, 2);
    EXPECT_TRUE(c.isRateForOneFolderCurrency);
    EXPECT_FALSE(c.bankVouchers);
    EXPECT_EQ(c.setField("rate", 2.0), "");
    EXPECT_EQ(c.rate, 2.0);
}

TEST(ClientRecordsTest, PluginDescribesItselfThroughTheBase) {
    NeskaPlugin p("Acme", "INVOICE_MAIL", "Mails invoices", true, "[]", 3, 2, "1.2.0");
    EXPECT_EQ(p.code, "INVOICE_MAIL");
    EXPECT_EQ(p.lookupTableId, 0);
    EXPECT_EQ(p.lookupCodeId, "");
    const BaseOM& base = p;
    EXPECT_EQ(base.toString(true), "Plugin(code: INVOICE_MAIL, version: 1.2.0, author: Acme)");
}

TEST(ClientRecordsTest, PluginSourceSplitsItsCodeText) {
    struct Case {
        const char* text;
        const char* code;
        const char* name;
    };
    for (const Case& c : {Case{"INVOICE_MAIL/main", "INVOICE_MAIL", "main"}, Case{"INVOICE_MAIL", "INVOICE_MAIL", ""},
                          Case{"A/b/c", "A", "b"}, Case{"/b", "", "b"}, Case{"", "", ""}}) {
        NeskaPluginSource s(true, "old", "", "old");
        // Both fields start as "old", so the empty text proves they are overwritten. "A/b/c" gives
        // "A" and "b": what follows the second slash is dropped.
        s.setFromCodeText(c.text);
        EXPECT_EQ(s.code, c.code) << c.text;
        EXPECT_EQ(s.name, c.name) << c.text;
    }
}

TEST(ClientRecordsTest, DeliveredQuantitiesFillMissingSizesWithZero) {
    DocRowIdQtys q{"ROW1", {}};
    q.setQty(2, 5.0);
    // Index 2 has already grown the empty list to three entries, so this changes the first.
    q.setQty(0, 1.0);
    EXPECT_EQ(q.qtys, (std::vector<double>{1.0, 0.0, 5.0}));
}
