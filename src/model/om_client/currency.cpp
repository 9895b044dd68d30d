/*
 * Builds the field list of Currency: each member is paired with the name it goes by, and
 * recordSchema() hands out that one shared list.
 */
#include "model/om_client/currency.h"

namespace neska {

const RecordSchema& Currency::recordSchema() {
    // The static is built on the first call, once even when several threads arrive together, and
    // lives until the program ends, so the reference may be kept. A member added to the struct
    // stays out of the schema until it gets a line here.
    static const RecordSchema s("Currency", "",
                                {
                                    field<&Currency::code>("code", ""),
                                    field<&Currency::pictureUnitPrice>("pictureUnitPrice", ""),
                                    field<&Currency::pictureAmount>("pictureAmount", ""),
                                    field<&Currency::symbol>("symbol", ""),
                                    field<&Currency::roundUnitPrice>("roundUnitPrice", ""),
                                    field<&Currency::roundAmount>("roundAmount", ""),
                                    field<&Currency::rate>("rate", ""),
                                    field<&Currency::decimalsUnitPrice>("decimalsUnitPrice", ""),
                                    field<&Currency::decimalsAmount>("decimalsAmount", ""),
                                    field<&Currency::isRateForOneFolderCurrency>("isRateForOneFolderCurrency", ""),
                                    field<&Currency::bankVouchers>("bankVouchers", ""),
                                });
    return s;
}

}  // namespace neska
