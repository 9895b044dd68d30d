/*
 * Gives the run record its field list, its JSON form and access by field name through
 * RecordFields, and feeds result rows into the sheet held in memory. addRow() is the one place
 * here where the sheet and the stored record meet: it copies the sheet's row count into rowCount.
 * The sheet has to be set before the first row is added.
 */
#include "model/om_client/process_bl.h"

#include "model/om_api/record_fields.h"
#include "model/om_api/record_json.h"

namespace neska {

const RecordSchema& ProcessBL::recordSchema() {
    using C = ProcessBL;
    // The sheet has no line here, which is what keeps it out of the stored and written record. Its
    // outline is still described by titles, types, columnWidths, keyColumnCount and rowCount,
    // which are ordinary fields.
    static const RecordSchema s("ProcessBL", "",
                                {
                                    field<&C::id>("id", "id"),
                                    field<&C::taskCode>("taskCode", "taskCode"),
                                    field<&C::type>("type", "type"),
                                    field<&C::parameters>("parameters", "parameters"),
                                    field<&C::start>("start", "start"),
                                    field<&C::end>("end", "end"),
                                    field<&C::isStartedManually>("isStartedManually", "isStartedManually"),
                                    field<&C::status>("status", "status"),
                                    field<&C::stepText>("stepText", "stepText"),
                                    field<&C::steps>("steps", "steps"),
                                    field<&C::step>("step", "step"),
                                    field<&C::subStepText>("subStepText", "subStepText"),
                                    field<&C::subStep>("subStep", "subStep"),
                                    field<&C::subStepCount>("subStepCount", "subStepCount"),
                                    field<&C::lastUpdate>("lastUpdate", "lastUpdate"),
                                    field<&C::errorMessage>("errorMessage", "errorMessage"),
                                    field<&C::isToAbort>("isToAbort", "isToAbort"),
                                    field<&C::resultSummary>("resultSummary", "resultSummary"),
                                    field<&C::resultFilePath>("resultFilePath", "resultFilePath"),
                                    field<&C::titles>("titles", "titles"),
                                    field<&C::types>("types", "types"),
                                    field<&C::columnWidths>("columnWidths", "columnWidths"),
                                    field<&C::keyColumnCount>("keyColumnCount", "keyColumnCount"),
                                    field<&C::rowCount>("rowCount", "rowCount"),
                                }, false);
    return s;
}

Json ProcessBL::toJson() const { return RecordFields::toJson(*this); }

// Goes through toJson(), so the text and the Json value cannot differ in their fields. The sheet's
// rows are in neither.
std::string ProcessBL::toJsonText() const { return toJson().dump(); }

std::string ProcessBL::addRow(SheetRow row) {
    // The optional must hold a sheet before it is dereferenced below. This is the only refusal
    // that also overwrites errorMessage; one from addData() is just returned.
    if (!sheet) {
        errorMessage = "sheet is not initialized";
        return errorMessage;
    }
    // A refused row changes nothing; the run decides what the refusal means.
    std::string error = sheet->addData(std::move(row));
    // Read back from the sheet instead of counted up, because an accepted row may be merged: with
    // 3 rows present, a row with known keys leaves rowCount at 3, one with new keys makes it 4.
    rowCount = static_cast<int64_t>(sheet->rowCount());
    return error;
}

std::optional<FieldValue> ProcessBL::getField(std::string_view property) const {
    return RecordFields::get(*this, property);
}

// A rowCount set this way lasts only until the next addRow() on a sheet, which writes the sheet's
// own count over it.
std::string ProcessBL::setField(std::string_view property, FieldValue value) {
    return RecordFields::set(*this, property, std::move(value));
}

}  // namespace neska
