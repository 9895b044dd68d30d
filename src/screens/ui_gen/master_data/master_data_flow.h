#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/result.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "store/dao_client/unit_of_work.h"

namespace neska {

// What the master-data screens share whatever their table: the deleted keyword, titles, the
// buttons that end a form, the code-and-names callbacks, and the memory of what a form or preview
// showed, so that a delete keeps the intent of the button pressed.
class MasterDataCommon {
public:
    // (list the deleted records, search text): the exact text "deleted" lists the deleted records
    // with no search; any other text searches the live ones.
    static std::pair<bool, std::string> deletedFilter(const std::string& filter);
    // "43^add" for a new record; "44^modify", a blank and the translated singular otherwise.
    static std::string formTitle(std::int64_t objectId, const std::string& singular);
    // A deleted record: the Delete button alone, labelled "75^Undelete". Otherwise Save and Delete
    // in the row "buttons"; Delete read-only on a new record unless deleteOnNew.
    static void addButtons(GenControls& controls, bool isDeleted, bool isNew, bool deleteOnNew = true);

    // The code-and-names callbacks of the forms with a code and per-language names: the code is
    // trimmed and upper-cased, then the first empty name takes the name before it (or the code in
    // proper case); leaving a name copies it into the next empty one. Both answer
    // "{CMD:UPDATE_CONTROLS}", and "" when the form has no such code control.
    static GenValidate codeValidate(std::string codeFieldName, int languageCount,
                                    std::string languageKey = "COMPANY_LANG");
    static GenValidate nameValidate(std::string codeFieldName, int languageCount,
                                    std::string languageKey = "COMPANY_LANG");
    // Sets the two callbacks on the code control and every names control but the last.
    static void attachCodeAndNames(const GenControls& controls, const std::string& codeFieldName, int languageCount,
                                   std::string languageKey = "COMPANY_LANG");

    // Runs work of the data layer that may ask a cloud folder's server (a delete, an undelete, a
    // creation): through the page's background job in a cloud folder, here and now otherwise.
    static Task<std::string> runServerJob(PageRef context, std::function<std::string()> job);

    // The value of an argument as a whole number (a decimal truncated, a text read trimmed); 0
    // when it is absent or no number.
    static std::int64_t argInteger(const GenArgs& args, const std::string& key);
};

// Whether each record was shown live or deleted by the last form or preview of a screen. A delete
// whose record changed state since it was shown is refused: the Delete of a record deleted
// elsewhere in the meantime, or a second Delete, never undeletes it, and an Undelete pressed twice
// never deletes it again.
class MasterDataShown {
public:
    void remember(std::int64_t id, bool isDeleted);
    void forget(std::int64_t id);
    // "" when the button shown for the record matches its state now, else why the delete stops.
    // A record not shown by this screen counts as shown live.
    std::string check(std::int64_t id, bool isDeletedNow, const std::string& recordName) const;

private:
    std::map<std::int64_t, bool> shown_;
};

// The shape of the master-data screens over a traits struct that names the table and its
// data-access calls. Traits provides:
//   using Record;
//   static const char* tableName();      // "User"
//   static const char* screenClass();    // "UiGenUser"
//   static const char* recordName();     // the lower camel name of cards and deletes: "user"
//   static const char* formRecordName(); // the name of the form's "does not exist": "User"
//   static std::string singular();       // translated, for the form title
//   static std::string saveNotFound(std::int64_t id);
//   static std::string deleteNotFound(std::int64_t id);
//   static std::string duplicateMessage();  // or duplicateMessage(const Record& holder)
//   static std::string dropdownNotFound(std::int64_t id);
//   static Result<std::optional<Record>> get(std::int64_t id);
//   static Result<Record> create();
//   static Result<std::vector<Record>> list(bool isDeleted, const std::string& search, std::int64_t offset,
//                                           std::int64_t count);
//   static Result<std::optional<Record>> sameKey(const Record& record);
//   static std::string save(Record& record);
//   static std::string remove(Record& record);   // delete or undelete
//   static GenCardPtr card(const Record& record);
//   static std::string dropdownText(const Record& record);
template <class Traits>
class MasterDataFlow {
public:
    using Record = typename Traits::Record;
    // Writes the form's controls into the record: "" or the error (logged as an error by the flow).
    using Writer = std::function<std::string(Record& record, GenControls& controls)>;

    static GenCards listCards(const GenRequest& r) {
        const auto [isDeleted, search] = MasterDataCommon::deletedFilter(r.filter);
        Result<std::vector<Record>> page = Traits::list(isDeleted, search, r.offset, r.count);
        if (!page.ok()) return GenListForm::getErrorCards(page.error());
        GenCards cards;
        cards.reserve(page->size());
        for (const Record& record : page.value()) cards.push_back(Traits::card(record));
        return cards;
    }

    static GenCardPtr listCard(std::int64_t id) {
        Result<std::optional<Record>> found = Traits::get(id);
        if (!found.ok()) return GenListForm::getErrorCard(found.error());
        if (!found.value())
            return GenListForm::getErrorCard(std::string(Traits::tableName()) + ".genListGetCard: " +
                                             Traits::recordName() + " id " + std::to_string(id) + " not found");
        return Traits::card(*found.value());
    }

    static std::string formTitle(std::int64_t objectId) {
        return MasterDataCommon::formTitle(objectId, Traits::singular());
    }

    // The form's record: a new one for objectId 0, else the stored one. Without one, lastError
    // and the log get why, and `error` holds the form's only control.
    static std::optional<Record> formRecord(GenListForm& screen, std::int64_t objectId, GenControls& error) {
        screen.lastError.clear();
        if (objectId == 0) {
            Result<Record> made = Traits::create();
            if (!made.ok()) return fail(screen, made.error(), error);
            return std::move(made).value();
        }
        Result<std::optional<Record>> found = Traits::get(objectId);
        if (!found.ok()) return fail(screen, found.error(), error);
        if (!found.value())
            return fail(screen,
                        std::string("ERROR genFormGetControls: the ") + Traits::formRecordName() + " id " +
                            std::to_string(objectId) + " does not exist",
                        error);
        return std::move(*found.value());
    }

    // The save of the shared shape: the record, the controls written, the duplicate key of a new
    // record, the data layer's save. The saved local id, or 0 with lastError.
    static std::int64_t save(GenListForm& screen, const GenRequest& r, const Writer& write) {
        screen.lastError.clear();
        std::optional<Record> record;
        if (r.objectId != 0) {
            Result<std::optional<Record>> found = Traits::get(r.objectId);
            if (!found.ok()) return refuse(screen, found.error(), true);
            if (!found.value()) return refuse(screen, Traits::saveNotFound(r.objectId), true);
            record = std::move(*found.value());
        } else {
            Result<Record> made = Traits::create();
            if (!made.ok()) return refuse(screen, made.error(), true);
            record = std::move(made).value();
        }
        GenControls controls = r.controls;
        if (std::string e = write(*record, controls); !e.empty()) return refuse(screen, e, true);
        // The key check of a new record and its save are one transaction: no other worker can
        // store the same key between them (the save calls no server; its export starts after the
        // commit).
        const std::string e = UnitOfWork::run([&]() -> std::string {
            if (r.objectId == 0) {
                Result<std::optional<Record>> same = Traits::sameKey(*record);
                if (!same.ok()) return same.error();
                if (same.value()) {
                    // Some screens name the record that holds the key.
                    if constexpr (requires { Traits::duplicateMessage(*same.value()); })
                        return Traits::duplicateMessage(*same.value());
                    else
                        return Traits::duplicateMessage();
                }
            }
            return Traits::save(*record);
        });
        if (!e.empty()) return refuse(screen, e, false);
        return record->id;
    }

    // The delete of the shared shape; a deleted record is undeleted, but only by the Undelete
    // button that the screen showed for it (see MasterDataShown).
    // The screen and its memory are held by the flow, which may wait on a background job.
    static Task<std::int64_t> remove(std::shared_ptr<GenListForm> screen, GenRequest r,
                                     std::shared_ptr<MasterDataShown> shown) {
        screen->lastError.clear();
        if (r.objectId == 0) {
            co_return refuse(*screen,
                             std::string("ERROR: ") + Traits::screenClass() + ".genFormDelete requires objectId != 0",
                             true);
        }
        Result<std::optional<Record>> found = Traits::get(r.objectId);
        if (!found.ok()) co_return refuse(*screen, found.error(), false);
        if (!found.value()) co_return refuse(*screen, Traits::deleteNotFound(r.objectId), false);
        auto record = std::make_shared<Record>(std::move(*found.value()));
        if (std::string stale = shown->check(r.objectId, record->deleted, Traits::recordName()); !stale.empty())
            co_return refuse(*screen, stale, false);
        const std::int64_t id = r.objectId;
        const std::string e =
            co_await MasterDataCommon::runServerJob(r.context, [record] { return Traits::remove(*record); });
        if (!e.empty()) co_return refuse(*screen, e, false);
        // The button stays the one shown: pressed again, it finds the record changed and stops.
        co_return id;
    }

    static std::string dropdown(std::int64_t id) {
        if (id == 0) return "";
        Result<std::optional<Record>> found = Traits::get(id);
        if (!found.ok()) return found.error();
        if (!found.value()) return Traits::dropdownNotFound(id);
        return Traits::dropdownText(*found.value());
    }

private:
    static std::optional<Record> fail(GenListForm& screen, const std::string& message, GenControls& error) {
        screen.lastError = message;
        LogService::error(message);
        error = GenControls{GenControl::text(message)};
        return std::nullopt;
    }
    static std::int64_t refuse(GenListForm& screen, const std::string& message, bool log) {
        screen.lastError = message;
        if (log) LogService::error(message);
        return 0;
    }
};

}  // namespace neska
