#include "om_client/process_bl.h"

#include "om_api/plain_record_json.h"

namespace neska {

const PlainFields<ProcessBL>& ProcessBL::fields() {
    using C = ProcessBL;
    static const PlainFields<C> f = {
        plainField<&C::id>("id", "id"),
        plainField<&C::taskCode>("taskCode", "taskCode"),
        plainField<&C::type>("type", "type"),
        plainField<&C::parameters>("parameters", "parameters"),
        plainField<&C::start>("start", "start"),
        plainField<&C::end>("end", "end"),
        plainField<&C::isStartedManually>("isStartedManually", "isStartedManually"),
        plainField<&C::status>("status", "status"),
        plainField<&C::stepText>("stepText", "stepText"),
        plainField<&C::steps>("steps", "steps"),
        plainField<&C::step>("step", "step"),
        plainField<&C::subStepText>("subStepText", "subStepText"),
        plainField<&C::subStep>("subStep", "subStep"),
        plainField<&C::subStepCount>("subStepCount", "subStepCount"),
        plainField<&C::lastUpdate>("lastUpdate", "lastUpdate"),
        plainField<&C::errorMessage>("errorMessage", "errorMessage"),
        plainField<&C::isToAbort>("isToAbort", "isToAbort"),
        plainField<&C::resultSummary>("resultSummary", "resultSummary"),
        plainField<&C::resultFilePath>("resultFilePath", "resultFilePath"),
        plainField<&C::titles>("titles", "titles"),
        plainField<&C::types>("types", "types"),
        plainField<&C::columnWidths>("columnWidths", "columnWidths"),
        plainField<&C::keyColumnCount>("keyColumnCount", "keyColumnCount"),
        plainField<&C::rowCount>("rowCount", "rowCount"),
    };
    return f;
}

Json ProcessBL::toJson() const {
    Json j = Json::object();
    plainFieldsToJson(*this, fields(), j);
    return j;
}

std::string ProcessBL::toJsonText() const { return toJson().dump(); }

std::string ProcessBL::addRow(SheetRow row) {
    if (!sheet) {
        errorMessage = "sheet is not initialized";
        return errorMessage;
    }
    sheet->addData(std::move(row));
    rowCount = static_cast<int64_t>(sheet->rows.size());
    return "";
}

std::optional<FieldValue> ProcessBL::getField(std::string_view property) const {
    return plainGetField(*this, fields(), property);
}

std::string ProcessBL::setField(std::string_view property, FieldValue value) {
    return plainSetField(*this, fields(), "ProcessBL", property, std::move(value));
}

}  // namespace neska
