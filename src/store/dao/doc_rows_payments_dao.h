#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_payment.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/doc_rows_payments.h"
#include "model/om_client/synchronization.h"

namespace neska {

struct ApiParam;
struct ServerTable;

// The local side of the documents' export, installed by the local data access when it loads.
// Every save answers "" or its error; inTransaction runs work in one transaction of the folder
// ("" when work answered "" and it committed; otherwise nothing of it stays).
struct DocRowsPaymentsLocal {
    std::function<std::string(Doc&)> saveDoc;
    std::function<std::string(DocRow&)> saveRow;
    std::function<std::string(DocPayment&)> savePayment;
    std::function<std::string(const std::function<std::string()>& work)> inTransaction;
    // What is stored now (none: no longer stored), so that a save made while the post was on
    // its way is kept.
    std::function<Result<std::optional<Doc>>(int64_t id)> getDoc;
    std::function<Result<std::optional<DocRow>>(int64_t id)> getRow;
    std::function<Result<std::optional<DocPayment>>(const std::string& docPaymentId)> getPayment;
};

// Server access of whole documents (server code "docrowpay"): a document goes to the server
// with the rows and payments its updateType selects, and the server's ids and journal number
// come back onto the local document, rows and payments.
class DocRowsPaymentsDAO {
public:
    static const std::string& apiName();  // "docrowpay"
    // The documents' own table ("dochead"): its path and names, from the record class.
    static const ServerTable& serverTable();
    static DocRowsPaymentsLocal& local();

    // The documents with what each one's updateType selects; a failed read of rows or payments
    // fails them all (a document must never go with a part of its children missing).
    static Result<std::vector<DocRowsPayments>> withChildren(const std::vector<Doc>& docs);

    // Posts the documents whole in one request and writes the answers back, each document in a
    // transaction of its own. Per-document errors are on the returned elements' documents (and on
    // the local documents, which stay marked for export). None when nothing could be sent or the
    // reply could not be read (recorded on the run's "docrowpay" entry). The transaction flag
    // of the request is the folder's setting; the argument is kept for the callers.
    static std::optional<std::vector<DocRowsPayments>> postList(const ApiParam& apiParam, bool fix,
                                                                bool transaction,
                                                                std::vector<DocRowsPayments> list,
                                                                Synchronization& sync);

    // Sends the document's JSON with the session's parameters and answers the document as the
    // server stored it; a document the server did not create comes back with server id 0.
    // Judging a missing number is the caller's. Throws DaoException.
    static Doc insertOne(const Doc& doc);

private:
    // asRead: the documents as read before the check, matched to sent by position.
    static std::optional<std::vector<DocRowsPayments>> _updateListInStore(std::vector<DocRowsPayments>& sent,
                                                                           const std::vector<DocRowsPayments>& asRead,
                                                                           const std::string& body,
                                                                           Synchronization& sync, int64_t index,
                                                                           std::string& tableError,
                                                                           bool& keepUnconfirmed);
    static void _logList(const std::vector<DocRowsPayments>& list, const std::string& title);
};

}  // namespace neska
