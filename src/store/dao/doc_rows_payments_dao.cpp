/*
 * Sends documents to the server together with their rows and payments, and writes the answer back
 * locally. A post checks all records, looks for server ids left over from an unconfirmed post,
 * marks the table unconfirmed, sends, and then judges and stores the answer document by document.
 * The mark is cleared only when each document was confirmed and stored; until then the next post
 * first looks up what the server holds. A single document can also be inserted alone, under the
 * same mark. Local storage is reached only through installed hooks.
 */
#include "store/dao/doc_rows_payments_dao.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/services/internet_service.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/tools/json_depth.h"
#include "base/tools/string_tools.h"
#include "model/dictionary/data_check.h"
#include "model/dictionary/tables/dic_doc.h"
#include "model/dictionary/tables/dic_doc_payment.h"
#include "model/dictionary/tables/dic_doc_row.h"
#include "model/om_api/record_json.h"
#include "store/dao/base_dao.h"
#include "store/dao/doc_dao.h"
#include "store/dao/doc_payment_dao.h"
#include "store/dao/doc_row_dao.h"
#include "store/dao/server_table_engine.h"
#include "store/dao/server_table_post.h"

namespace neska {

namespace {

using table_post::PostFailure;

// Pads on the right to three characters so that the log columns line up: 7 becomes "7" and two
// spaces, while 1234 stays as it is.
std::string padded3(size_t i) {
    std::string s = std::to_string(i);
    while (s.size() < 3) s += ' ';
    return s;
}

// Why the answer cannot be taken for the document sent; empty when it can. Nothing is written
// before the whole answer of a document is confirmed.
std::string judge(size_t i, const DocRowsPayments& in, const DocRowsPayments& out, const std::string& label) {
    const std::string& moduid = out.doc.sysModificationUserId;
    // The prefix has 7 characters, so "@error:no stock" gives "no stock". A bare "@error:" has no
    // text to report and falls through to the checks below.
    if (StringTools::startsWith(moduid, "@error:") && moduid.size() > 7) return moduid.substr(7);
    const std::string pos = std::to_string(i);
    // Documents are paired by position, so the uuid must confirm that both sides are the same
    // document before any id is taken over.
    if (out.doc.sysUId != in.doc.sysUId)
        return "input doc " + pos + " (" + in.doc.toString() + ") is different from output doc " + pos + " (" +
               out.doc.toString() + ")";
    if (out.doc.externalIntId <= 0) return "doc " + label + " not inserted in the cloud database (sqlid = 0)";
    // A number once given is never taken away by an answer that lacks one.
    bool numbered = in.doc.number > 0;
    // One numbered row is enough: with head number 0 and a row number 12, an answer with number 0
    // is refused. If nothing had a number, 0 is accepted.
    for (const DocRow& r : in.docRows) numbered = numbered || r.number > 0;
    if (out.doc.number <= 0 && numbered) return "doc " + label + " came back without a number (number = 0)";
    // Compared before the loop, which uses one index for both lists.
    if (out.docRows.size() != in.docRows.size())
        return "the answer holds " + std::to_string(out.docRows.size()) + " rows for " +
               std::to_string(in.docRows.size()) + " sent";
    for (size_t j = 0; j < in.docRows.size(); ++j) {
        const std::string js = std::to_string(j);
        if (in.docRows[j].docRowId != out.docRows[j].docRowId)
            return "*** rows[" + js + "].rowId != docOut.docRows[" + js + "].rowId";
        if (out.docRows[j].externalIntId <= 0) return "*** docOut.docRows[" + js + "] not stored (sqlid = 0)";
    }
    if (out.docPayments.size() != in.docPayments.size())
        return "the answer holds " + std::to_string(out.docPayments.size()) + " payments for " +
               std::to_string(in.docPayments.size()) + " sent";
    for (size_t j = 0; j < in.docPayments.size(); ++j) {
        const std::string js = std::to_string(j);
        if (in.docPayments[j].docPaymentId != out.docPayments[j].docPaymentId)
            return "*** docIn = " + in.doc.toString() + " : paymentsIn[" + js + "].docPaymentId == paymentsOut[" +
                   js + "].docPaymentId";
        if (out.docPayments[j].externalIntId <= 0)
            return "*** docIn = " + in.doc.toString() + " : paymentsOut[" + js + "] not stored (sqlid = 0)";
    }
    return "";
}

}  // namespace

const std::string& DocRowsPaymentsDAO::apiName() {
    static const std::string name = "docrowpay";
    return name;
}

const ServerTable& DocRowsPaymentsDAO::serverTable() {
    // A document sent whole has the same table description as its head; only the API name used for
    // posting differs.
    static const ServerTable table = DocDAO::serverTable();
    return table;
}

DocRowsPaymentsLocal& DocRowsPaymentsDAO::local() {
    // All hooks start empty. The three save hooks are required when an answer is stored; the
    // getters and the transaction wrapper may be missing.
    static DocRowsPaymentsLocal ops;
    return ops;
}

Result<std::vector<DocRowsPayments>> DocRowsPaymentsDAO::withChildren(const std::vector<Doc>& docs) {
    // Without the lookups a document would travel without its rows and the server would drop them.
    if (!DocRowsPayments::rowsOfDoc || !DocLookups::paymentsOfDoc)
        return failure("The rows and payments of the documents cannot be read here");
    std::vector<DocRowsPayments> out;
    out.reserve(docs.size());
    try {
        // Building an element from a document can throw; one failure fails the whole call, so no
        // caller gets a partial list.
        for (const Doc& d : docs) out.emplace_back(d);
    } catch (const std::exception& e) {
        return failure(e.what());
    }
    return out;
}

void DocRowsPaymentsDAO::_logList(const std::vector<DocRowsPayments>& list, const std::string& title) {
    // Leaves before any text is built, since formatting a long list costs time even when nothing
    // is logged.
    if (LogService::logLevel < 3) return;
    std::string text = title + "\n";
    text += "idx " + Doc().rowTitle() + "\n";
    for (size_t i = 0; i < list.size(); ++i) text += padded3(i) + " " + list[i].doc.rowString() + "\n";
    bool anyRows = false;
    for (const DocRowsPayments& e : list) anyRows = anyRows || !e.docRows.empty();
    if (anyRows) {
        text += "idx " + DocRow().rowTitle() + "\n";
        // The index printed is the document's, not the row's: all rows of document 2 begin with 2
        // and so can be matched to their head.
        for (size_t i = 0; i < list.size(); ++i)
            for (const DocRow& r : list[i].docRows) text += padded3(i) + " " + r.rowString() + "\n";
    }
    // The payment title is written just before the first payment, so a list without payments gets
    // no empty section.
    bool titled = false;
    for (size_t i = 0; i < list.size(); ++i)
        for (const DocPayment& p : list[i].docPayments) {
            if (!titled) {
                text += "idx " + DocPayment().rowTitle() + "\n";
                titled = true;
            }
            text += padded3(i) + " " + p.rowString() + "\n";
        }
    LogService::synchro(text);
}

// Returns none when the export as a whole failed, with the reason put on the run's table entry. An
// empty input gives an empty list at once and opens no entry. Errors of single documents do not
// make the result none; they are carried in synchronizeError of the returned elements.
std::optional<std::vector<DocRowsPayments>> DocRowsPaymentsDAO::postList(const ApiParam& apiParam, bool fix,
                                                                         bool /*transaction*/,
                                                                         std::vector<DocRowsPayments> list,
                                                                         Synchronization& sync) {
    if (list.empty()) return std::vector<DocRowsPayments>{};
    const std::string& code = apiName();
    // Stays empty until the entry has been opened, so that endEntry does not close one that never
    // started.
    std::optional<int64_t> index;
    Perf entryWatch;
    auto endEntry = [&](const std::string& error) {
        if (index) SyncProgress::hooks().endTableSync(sync, *index, entryWatch.ms(), error);
    };
    try {
        const bool transaction = table_post::settingTrue("synchronize_transaction");
        const bool safe = table_post::settingTrue("synchronize_safe");
        index = SyncProgress::hooks().startTableSync(sync, code);
        entryWatch = Perf();
        // As read: what a local save in flight is told apart from, and what the check repaired.
        const std::vector<DocRowsPayments> asRead = list;
        _logList(list, "Client sent to API");
        Perf perf;

        // Every document, row and payment must pass before anything is sent.
        {
            DicDoc dicDoc;
            DicDocRow dicRow;
            DicDocPayment dicPayment;
            // Collects the results of the whole list before passed() is asked, so one report can
            // cover several records.
            table_post::RecordCheck check;
            for (DocRowsPayments& e : list) {
                check.add(DicTableCheckData::checkData(dicDoc, e.doc, fix));
                for (DocRow& r : e.docRows) check.add(DicTableCheckData::checkData(dicRow, r, fix));
                for (DocPayment& p : e.docPayments) check.add(DicTableCheckData::checkData(dicPayment, p, fix));
            }
            if (!check.passed()) {
                endEntry(check.reports);
                return std::nullopt;
            }
        }

        // What the server already holds goes as an update, so that no document is stored (and
        // numbered) twice.
        std::optional<std::string> stop = table_post::recoverUnconfirmed(code, [&] {
            // These point into list, which must not grow or shrink while they are in use;
            // recovered ids are written straight into the records to be sent.
            std::vector<Doc*> docs;
            std::vector<DocRow*> rows;
            std::vector<DocPayment*> payments;
            for (DocRowsPayments& e : list) {
                docs.push_back(&e.doc);
                for (DocRow& r : e.docRows) rows.push_back(&r);
                for (DocPayment& p : e.docPayments) payments.push_back(&p);
            }
            // Heads, rows and payments have server ids of their own, so each kind is looked up in
            // its own table.
            table_post::recoverServerIds(apiParam, DocDAO::serverTable(), docs);
            table_post::recoverServerIds(apiParam, DocRowDAO::serverTable(), rows);
            table_post::recoverServerIds(apiParam, DocPaymentDAO::serverTable(), payments);
        });
        if (stop) {
            endEntry(*stop);
            return std::nullopt;
        }

        std::string body;
        // An empty text means the body was built. The list is turned into JSON only now, so that
        // it contains the repairs and the recovered ids.
        if (std::string failed = table_post::postBody(
                list, [](const DocRowsPayments& e) { return e.toJson(); },
                [](const DocRowsPayments&) { return std::string("docRowsPayments DocRowsPayments"); },
                "DocRowsPaymentsDAO", body);
            !failed.empty()) {
            endEntry(failed);
            return std::nullopt;
        }

        // Declared outside the try block so that the handler can name it in the failure text; it
        // is still empty if building it is what failed.
        std::string url;
        try {
            url = table_post::postUrl(apiParam, code, safe, transaction);
            // Marked before sending: an answer lost in any way (a crash included) is checked next time.
            if (std::string marked = table_post::setUnconfirmed(code, true); !marked.empty())
                throw PostFailure(marked);
            LogService::synchro("POST " + table_post::logUrl(url));
            HttpResponse response = HttpClient::post(url, body, BaseDAO::headers(apiParam));
            LogService::verbose("Status=" + std::to_string(response.statusCode) + " in " +
                                std::to_string(perf.ms()) + " ms");
            if (response.statusCode != 200) throw PostFailure(InternetService::responseErrorMessage(response));
            // Without a declared charset the received bytes are used as they are.
            const std::string text = response.charset().empty() ? response.body : response.bodyText();
            std::string tableError;
            bool keepUnconfirmed = false;
            std::optional<std::vector<DocRowsPayments>> reply =
                _updateListInStore(list, asRead, text, sync, *index, tableError, keepUnconfirmed);
            // The call either throws or returns a list, so reply has a value here. Its size is the
            // number of documents sent, including those with an error.
            LogService::info("-> " + std::to_string(reply->size()) + " updated in " + std::to_string(perf.ms()) +
                             " ms");
            // Clearing comes last, after all documents are stored. If clearing fails, that is only
            // logged: the mark stays and the next post merely looks for server ids again.
            if (!keepUnconfirmed) {
                if (std::string cleared = table_post::setUnconfirmed(code, false); !cleared.empty())
                    LogService::error(cleared);
            }
            endEntry(tableError);
            return reply;
        } catch (const std::exception& e) {
            // An exception skips the clearing above, so once the mark is set it survives a lost
            // connection, a refused post or an unreadable answer.
            const std::string error = table_post::readableJsonError(e);
            LogService::exception("Error posting " + std::to_string(list.size()) + " docs\n" + error);
            endEntry(table_post::postFailureText(e, table_post::logUrl(url), perf.ms()));
            return std::nullopt;
        }
    } catch (const std::exception& e) {
        LogService::exception(std::string("DocRowsPaymentsDAO.postList: ") + e.what());
        endEntry(e.what());
        return std::nullopt;
    } catch (...) {
        // Catches what is not derived from std::exception, so that the table entry is closed in
        // that case too.
        LogService::exception("DocRowsPaymentsDAO.postList: unknown error");
        endEntry("unknown error");
        return std::nullopt;
    }
}

// Matches the answer to the sent documents by position and settles each one separately. All
// elements are parsed first; then each document is judged and either stored in its own transaction
// or marked as failed. The result has one element per document sent, in the same order. It throws
// when the answer is not a list or when local storage fails, which ends the table while documents
// stored earlier keep their new state.
std::optional<std::vector<DocRowsPayments>> DocRowsPaymentsDAO::_updateListInStore(
    std::vector<DocRowsPayments>& sent, const std::vector<DocRowsPayments>& asRead, const std::string& body,
    Synchronization& sync, int64_t index,
    std::string& tableError, bool& keepUnconfirmed) {
    const Json list = parseJson<Json>(body, "The server's answer");  // a parse error is the caller's "unreadable reply"
    if (!list.is_array()) throw PostFailure("The server's answer is not a list");

    // An element that cannot be read is that document's error only.
    std::vector<std::optional<DocRowsPayments>> read;
    // Sized like the answer, while read gets an entry for each element, empty for an unreadable
    // one. Both can therefore be indexed by the document's position.
    std::vector<std::string> unreadable(list.size());
    std::vector<DocRowsPayments> logged;
    for (size_t i = 0; i < list.size(); ++i) {
        try {
            read.push_back(DocRowsPayments::fromJson(list[i]));
            logged.push_back(*read.back());
        } catch (const std::exception& e) {
            read.emplace_back(std::nullopt);
            unreadable[i] = "the server's answer cannot be read: " + table_post::readableJsonError(e);
        }
    }
    LogService::info("  -> " + std::to_string(list.size()) + " docs returned from the server");
    _logList(logged, "Client received from API");

    const DocRowsPaymentsLocal& ops = local();
    // Tested before the first save, so that a missing hook cannot leave a document half written.
    if (!ops.saveDoc || !ops.saveRow || !ops.savePayment) throw PostFailure("The documents cannot be stored here");

    std::vector<DocRowsPayments> result;
    result.reserve(sent.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        DocRowsPayments& in = sent[i];
        const std::string label = in.doc.toString(true);
        SyncProgress::hooks().updateSync(sync, index);

        std::string error;
        // The order matters: the first test protects the access to read[i], and the second
        // protects judge from an empty element. With 3 sent and 2 answered, the document at index
        // 2 ends here.
        if (i >= list.size()) error = "the server's answer holds no element for this doc";
        else if (!read[i]) error = unreadable[i];
        else error = judge(i, in, *read[i], label);

        if (error.empty()) {
            const DocRowsPayments& out = *read[i];
            // Kept outside the lambda because the final values are needed after the transaction;
            // each run assigns them again from the start.
            Doc doc;
            std::vector<DocRow> rows;
            std::vector<DocPayment> payments;
            // Head, rows and payments together or not at all; built afresh from what is stored
            // because a transaction that met a lock runs again. Only what the server answered
            // is written; a document, row or payment saved here while the post was on its way
            // keeps that save, and the document stays marked so that the save is sent too.
            const DocRowsPayments* before = i < asRead.size() ? &asRead[i] : nullptr;
            auto work = [&]() -> std::string {
                // The sent copies are the starting point, and all that is left when the getters
                // are missing. The sent document itself is not touched until the transaction has
                // succeeded, so a repeated run begins with the same data.
                doc = in.doc;
                rows = in.docRows;
                payments = in.docPayments;
                // True means the record was not saved here since it was read, so the answer and
                // the repairs may be applied to it.
                std::vector<bool> rowKept(rows.size(), true), paymentKept(payments.size(), true);
                bool unchanged = before != nullptr;
                if (before && ops.getDoc && ops.getRow && ops.getPayment) {
                    Result<std::optional<Doc>> nowDoc = ops.getDoc(in.doc.id);
                    if (!nowDoc.ok()) return nowDoc.error();
                    if (!nowDoc.value()) return "the document is no longer stored here";
                    // Continues with the stored head, so that fields changed during the post are
                    // written back as they are now.
                    doc = std::move(*nowDoc.value());
                    // Compared with the state as read and not with the sent one, which may already
                    // contain repairs and recovered ids.
                    unchanged = table_post::unchangedSince(before->doc, doc);
                    for (size_t j = 0; j < rows.size(); ++j) {
                        Result<std::optional<DocRow>> now = ops.getRow(in.docRows[j].id);
                        if (!now.ok()) return now.error();
                        if (!now.value()) continue;
                        rows[j] = std::move(*now.value());
                        rowKept[j] = j < before->docRows.size() && table_post::unchangedSince(before->docRows[j], rows[j]);
                        // One changed row is enough to keep the whole document marked, because
                        // rows travel only with their document.
                        unchanged = unchanged && rowKept[j];
                    }
                    for (size_t j = 0; j < payments.size(); ++j) {
                        Result<std::optional<DocPayment>> now = ops.getPayment(in.docPayments[j].docPaymentId);
                        if (!now.ok()) return now.error();
                        if (!now.value()) continue;
                        payments[j] = std::move(*now.value());
                        paymentKept[j] = j < before->docPayments.size() &&
                                         table_post::unchangedSince(before->docPayments[j], payments[j]);
                        unchanged = unchanged && paymentKept[j];
                    }
                }
                // Taken over even if the document was saved meanwhile, because the server now
                // holds it. Sent without an id and answered with id 5012 and number 37, it stores
                // both, and the next export goes out as an update.
                doc.externalIntId = out.doc.externalIntId;
                doc.number = out.doc.number;
                doc.synchronizeError.clear();
                if (unchanged) {
                    // The repairs made by the check exist only in the sent copy; they are carried
                    // over to the stored head here.
                    if (before) table_post::copyRepairs(before->doc, in.doc, doc);
                    // Reached only when head, rows and payments are all unchanged. Otherwise the
                    // mark stays as stored, and the newer save goes out with the next export.
                    doc.isToSynchronize = false;
                    doc.updateType = 0;
                }
                if (std::string e = ops.saveDoc(doc); !e.empty()) return e;
                for (size_t j = 0; j < rows.size(); ++j) {
                    DocRow& row = rows[j];
                    const DocRow& answer = out.docRows[j];
                    // A row is written only when something on it differs, which spares a save for
                    // rows that already match.
                    bool changed = false;
                    if (rowKept[j]) {
                        if (before && j < before->docRows.size())
                            changed = table_post::copyRepairs(before->docRows[j], in.docRows[j], row);
                        if (row.updateType != 0) {
                            row.updateType = 0;
                            changed = true;
                        }
                    }
                    if (row.externalIntId != answer.externalIntId) {
                        // Going from 0 to an id is the normal first export. Replacing another id
                        // is logged, since the row then points to a different server record.
                        if (row.externalIntId != 0)
                            LogService::error("*** rows[" + std::to_string(j) + "].externalIntId = " +
                                              std::to_string(row.externalIntId) + " and is replaced by " +
                                              std::to_string(answer.externalIntId));
                        row.externalIntId = answer.externalIntId;
                        changed = true;
                    }
                    // Rows repeat the number of their document: if the head receives 37, a row
                    // with 0 gets 37 as well. A different number above or below 0 is replaced too,
                    // but logged.
                    if (row.number != doc.number) {
                        if (row.number != 0)
                            LogService::error("*** rows[" + std::to_string(j) + "].number = " +
                                              std::to_string(row.number) + " and is replaced by " +
                                              std::to_string(doc.number));
                        row.number = doc.number;
                        changed = true;
                    }
                    if (changed)
                        if (std::string e = ops.saveRow(row); !e.empty()) return e;
                }
                for (size_t j = 0; j < payments.size(); ++j) {
                    const DocPayment& mine = payments[j];
                    const DocPayment& answer = out.docPayments[j];
                    if (mine.externalIntId != 0 && mine.externalIntId != answer.externalIntId)
                        LogService::error("*** docIn = " + doc.toString() + " : payments[" + std::to_string(j) +
                                          "].externalIntId = " + std::to_string(mine.externalIntId) +
                                          " and is replaced by " + std::to_string(answer.externalIntId));
                    // Unchanged here: the server's version; else only its server id.
                    DocPayment p = answer;
                    if (paymentKept[j]) {
                        // The local keys and the deleted flag stay those of this folder's record,
                        // so that the save reaches the payment that was sent.
                        p.id = mine.id;
                        p.doc_id = mine.doc_id;
                        p.deleted = mine.deleted;
                    } else {
                        // A payment saved during the post keeps all its values and takes only the
                        // server id, without which the next export would not find its counterpart.
                        p = mine;
                        p.externalIntId = answer.externalIntId;
                    }
                    if (std::string e = ops.savePayment(p); !e.empty()) return e;
                    // Keeps what was really saved, so that the sent list can be brought up to date
                    // after the transaction.
                    payments[j] = std::move(p);
                }
                return "";
            };
            // A non-empty text is how work reports a failure. Without a transaction hook the steps
            // run directly, and saves made before a failure remain.
            const std::string stored = ops.inTransaction ? ops.inTransaction(work) : work();
            // The server holds the document but this folder could not record it: the table stops,
            // and the next post finds the server's copy by uuid.
            if (!stored.empty()) {
                keepUnconfirmed = true;
                throw PostFailure(stored);
            }
            // Done only after the storage succeeded, so the list never shows ids that were not
            // written.
            in.doc = std::move(doc);
            in.docRows = std::move(rows);
            in.docPayments = std::move(payments);
            LogService::verbose("  -> Doc " + label + " inserted in the cloud database with sqlid = " +
                                std::to_string(in.doc.externalIntId));
            // The caller gets the server's version of the document, not the merged local one.
            result.push_back(out);
            continue;
        }

        // Nothing of the answer is taken; the document waits for the next export, where the
        // server's copy (if any) is found by uuid.
        keepUnconfirmed = true;
        // Set on the sent copy as well, since that is the copy saved when no getter is installed.
        in.doc.synchronizeError = error;
        in.doc.isToSynchronize = true;
        // Onto what is stored now, so that a save made meanwhile is kept.
        auto markFailed = [&]() -> std::string {
            Doc failed = in.doc;
            if (ops.getDoc) {
                Result<std::optional<Doc>> now = ops.getDoc(in.doc.id);
                if (!now.ok()) return now.error();
                // A document no longer stored here has nothing left to mark, so this counts as
                // success and does not bring it back.
                if (!now.value()) return "";
                failed = std::move(*now.value());
                failed.synchronizeError = error;
                failed.isToSynchronize = true;
            }
            return ops.saveDoc(failed);
        };
        // If even the error cannot be recorded, the export stops here and the remaining documents
        // are not processed.
        if (std::string e = ops.inTransaction ? ops.inTransaction(markFailed) : markFailed(); !e.empty())
            throw PostFailure(e);
        LogService::error("Error exporting doc " + label + ":\n" + error);
        // Uses the server's element when it could be read, otherwise the sent document. The error
        // text on it is what tells the caller that it failed.
        DocRowsPayments element = (i < read.size() && read[i]) ? *read[i] : in;
        element.doc.synchronizeError = error;
        result.push_back(std::move(element));
    }
    // With 4 answers for 3 documents, the first three were handled as usual. The surplus is
    // reported on the table entry, and the result is still returned.
    if (list.size() > sent.size()) {
        tableError = "The server answered " + std::to_string(list.size()) + " docs for " +
                     std::to_string(sent.size()) + " sent";
        LogService::error(tableError);
    }
    return result;
}

namespace {

// The live document the server holds under that uuid; none when it holds none.
std::optional<Doc> heldByUuid(const ApiParam& apiParam, const std::string& uuid) {
    // Without a uuid there is nothing to search by, and no request is made.
    if (uuid.empty()) return std::nullopt;
    for (Doc& d : table_post::liveByUuids<Doc>(apiParam, DocDAO::serverTable(), {uuid}))
        if (d.sysUId == uuid) return std::move(d);
    return std::nullopt;
}

}  // namespace

// Posts one document and returns it as the server stored it; nothing is written to the local
// database except the unconfirmed mark. Failures to read or set that mark are thrown as
// DaoException before anything is sent.
Doc DocRowsPaymentsDAO::insertOne(const Doc& doc) {
    // One document alone, as the server stores it: it answers the stored document with the server
    // id and the journal number it gave. Judging them is the caller's.
    const ApiParam& apiParam = SessionService::apiParam();
    const std::string& code = apiName();
    // A post of the documents whose answer was lost may hold this one already: it is not sent twice.
    Result<bool> unconfirmed = table_post::isUnconfirmed(code);
    if (!unconfirmed.ok()) throw DaoException(unconfirmed.error());
    // The lookup costs a request, so it is made only when an earlier post was left unconfirmed.
    if (unconfirmed.value())
        if (std::optional<Doc> held = heldByUuid(apiParam, doc.sysUId)) return *held;
    // Left set: the next post of the documents clears it once the server has answered it.
    if (std::string marked = table_post::setUnconfirmed(code, true); !marked.empty()) throw DaoException(marked);
    Doc stored;
    try {
        // The callback fills stored from the answer, and only once the body has proved to be a
        // JSON object.
        BaseDAO::postOne(apiParam, code, doc, "doc " + doc.toString(true), [&stored](const std::string& body) {
            std::string refused;
            const Json answer = parseJson<Json>(body, "The server's answer", refused);
            // A parse error arrives as text in refused and is turned into an exception, so the
            // callback has a single way to fail.
            if (!refused.empty()) throw std::runtime_error(refused);
            if (!answer.is_object()) throw std::runtime_error("The server's answer is not a document");
            recordFromJson(stored, answer);
        });
    } catch (const DaoException&) {
        // The answer may be lost after the server stored the document: then that one is it.
        std::optional<Doc> held;
        try {
            held = heldByUuid(apiParam, doc.sysUId);
        } catch (const std::exception&) {
        }
        if (held) return *held;
        throw;
    }
    return stored;
}

}  // namespace neska
