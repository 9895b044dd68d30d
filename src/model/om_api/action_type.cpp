#include "model/om_api/action_type.h"

namespace neska {

const RecordSchema& ActionType::recordSchema() {
    static const RecordSchema s = [] {
        using T = ActionType;
        RecordSchema r("ActionType", "histtype",
                       {
                           field<&T::actionTypeId>("actionTypeId", "histtypeid"),
                           field<&T::code>("code", "code"),
                           field<&T::names>("names", "libs"),
                           field<&T::isTimerStarted>("isTimerStarted", "starttimer"),
                           field<&T::isChangeUserIdNotified>("isChangeUserIdNotified", "ucnotify"),
                           field<&T::itemId>("itemId", "prestart"),
                           field<&T::travelItemId>("travelItemId", "travelart"),
                           field<&T::hideDescription>("hideDescription", "descgroup"),
                           field<&T::hideAction>("hideAction", "actgroup"),
                           field<&T::hideThirdParty>("hideThirdParty", "selgroup"),
                           field<&T::hideTimesheet>("hideTimesheet", "plangroup"),
                           field<&T::hideStartStopWatch>("hideStartStopWatch", "timergroup"),
                           field<&T::hideBilling>("hideBilling", "invgroup"),
                           field<&T::hideLinkedDocuments>("hideLinkedDocuments", "docgroup"),
                           field<&T::fieldSettings>("fieldSettings", "memos"),
                       });
        r.rowColumns = {{"histtypeid", 10, nullptr, "actionTypeId"}, {"code", 20, nullptr, "code"}};
        r.toStringLabels = {"actionTypeId", "code"};
        return r;
    }();
    return s;
}

}  // namespace neska
