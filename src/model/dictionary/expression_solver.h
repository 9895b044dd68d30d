#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/tools/result.h"
#include "model/dictionary/dic_table.h"
#include "model/om_api/barcode.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/item.h"
#include "model/om_api/journal.h"
#include "model/om_api/third_party.h"

namespace neska {

struct BaseOM;

// What the solver needs from outside its folder, installed at start-up before any worker
// starts: the table dictionaries of its aliases (R, D, T, J, I, S; the table folder builds on
// this one), and the readers of the stored records that a document row leads to, which only
// the data-access layer has. Each reader answers the record, none when there is none, or the
// error when the read could not run.
struct ExpressionRecordLoaders {
    std::function<std::shared_ptr<const DicTable>(const std::string& alias)> table;
    std::function<Result<std::optional<Doc>>(int64_t localId)> doc;
    std::function<Result<std::optional<ThirdParty>>(const std::string& thirdPartyId)> thirdParty;
    std::function<Result<std::optional<Journal>>(const std::string& journalId)> journal;
    std::function<Result<std::optional<Item>>(const std::string& itemId)> item;
};

// One alias of the solver: the table whose fields it offers and its current record.
struct ExpressionContextEntry {
    std::shared_ptr<const DicTable> table;
    std::shared_ptr<BaseOM> obj;
};

// Replaces the "{{alias.field#index#format}}" expressions of layouts, receipts, labels, e-mail
// texts and list cards by the text of a record's field. The records sit under one-letter
// aliases: R the document row, D its document, T the customer, J the journal, I the item,
// S the item's supplier, L the invoice words in the customer's language, B a barcode (added by
// the caller). "SET.KEY" reads a setting; a setting that holds a secret reads as empty.
//
// Expressions never fail: a malformed one, an unknown alias or an unknown field leaves an
// English message in the output. A solver belongs to the one task that made it.
class ExpressionSolver {
public:
    // Empty, or with R, D, T, J, I, S holding new records and L the company's language.
    explicit ExpressionSolver(bool initializeFromRow = false);

    static void installLoaders(ExpressionRecordLoaders loaders);

    // One expression without its braces: "alias.field", then "#index" and/or "#format" in
    // either order.
    std::string eval(const std::string& expression);
    std::string evalAliasField(const std::string& aliasField, std::optional<int64_t> index = std::nullopt,
                               const std::string& format = "");
    // The text with every "{{...}}" replaced; an expression left open drops the rest of the text.
    std::string replaceExpression(const std::string& text);

    // Loads what the row leads to, for the aliases that usedExpressions name (all of them for
    // an empty list). "" or the error: a missing entry, or a read that could not run.
    [[nodiscard]] std::string updateObjsFromRow(const DocRow& row, const std::vector<std::string>& usedExpressions);
    // From now on updateObjsFromRow keeps each document, item, third party and journal it reads,
    // by id, and hands the kept one when a later row leads to it again: for a run over many rows
    // of few records that change nothing meanwhile (a report), never for one that saves them.
    // At most atMost items, third parties and journals and docsAtMost documents are kept (all of
    // a kind are dropped when one more comes).
    void rememberRecords(size_t atMost, size_t docsAtMost);
    // Keeps records read beforehand (many in one read rather than one read per row), as
    // updateObjsFromRow would have kept them; nothing while not remembering. The kept ones of
    // that kind are dropped first when these would not fit beside them; a record already kept
    // stays as it is.
    void rememberItems(std::vector<Item> items);
    void rememberDocs(std::vector<Doc> docs);
    // Sets the record of an existing alias (a new empty one when record is null). A record of
    // another class than the alias's table is refused.
    [[nodiscard]] std::string updateObj(const std::string& alias, std::shared_ptr<BaseOM> record);
    // Adds or replaces an alias; a null record becomes a new empty one of the alias's kind.
    [[nodiscard]] std::string addTable(const std::string& alias, std::shared_ptr<const DicTable> table,
                         std::shared_ptr<BaseOM> obj = nullptr);

    // A new record of the alias's kind ("B", "R", "D", "T", "S", "J", "I", "L"), else a plain one.
    std::shared_ptr<BaseOM> getNewBaseOM(const std::string& alias) const;
    // True for an empty list, else when one expression starts with the alias.
    static bool isAliasUsed(const std::string& alias, const std::vector<std::string>& usedExpressions);
    // The barcode of "B", or a new one (not kept) when there is none.
    Barcode getBarcode() const;

    // Not empty and, without outer blanks, a whole number.
    static bool _isNumeric(std::string_view text);
    // A setting that holds a password, a token or a key: the solver never hands it out.
    static bool isSecretSetting(std::string_view key);

    const std::map<std::string, ExpressionContextEntry>& context() const { return context_; }
    // The record of the alias, or null.
    const BaseOM* obj(const std::string& alias) const;

private:
    std::string settingText(const std::string& name) const;
    std::string languageOfCompany() const;
    // The journal of "J" named in that language: its first name in the language that the
    // journal settings give that name's place, else its first name; "" without a journal.
    std::string journalNameIn(const std::string& language) const;
    void setLanguage(const std::string& language);

    std::map<std::string, ExpressionContextEntry> context_;
    // The records kept by rememberRecords (null for one that does not exist); none while off.
    size_t rememberAtMost_ = 0;
    size_t rememberDocsAtMost_ = 0;
    std::map<int64_t, std::shared_ptr<BaseOM>> docs_;
    std::map<std::string, std::shared_ptr<BaseOM>, std::less<>> items_;
    std::map<std::string, std::shared_ptr<BaseOM>, std::less<>> thirdParties_;
    std::map<std::string, std::shared_ptr<BaseOM>, std::less<>> journals_;
};

}  // namespace neska
