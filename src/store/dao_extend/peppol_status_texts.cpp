#include "store/dao_extend/peppol_status_texts.h"

#include <algorithm>
#include <cstdint>

#include "base/services/folder_hooks.h"
#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"

namespace neska {

namespace {

std::string peppolTextsSetting(const char* key) {
    const DynValue value = FolderHooks::setting(key, true);
    return value.isString() ? value.asString() : std::string();
}

std::string peppolTextsTechnicalPart(const std::string& subject) { return subject.substr(0, subject.find('/')); }

}  // namespace

std::vector<std::string> PeppolStatusTexts::entries(const std::string& list) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= list.size()) {
        const size_t comma = std::min(list.find(',', start), list.size());
        std::string entry = StringTools::trim(list.substr(start, comma - start));
        if (!entry.empty()) out.push_back(std::move(entry));
        start = comma + 1;
    }
    return out;
}

bool PeppolStatusTexts::isListed(const std::string& list, const std::string& status) {
    const std::string technical = StringTools::trim(peppolTextsTechnicalPart(status));
    if (technical.empty()) return false;
    for (const std::string& entry : entries(list))
        if (entry == technical) return true;
    return false;
}

bool PeppolStatusTexts::isTechnicalStatusToCheck(const std::string& status) {
    return isListed(peppolTextsSetting("COMPANY_PEPPOL_CHECK_STATUSES"), status);
}

bool PeppolStatusTexts::isTechnicalStatusRejected(const std::string& status) {
    return isListed(peppolTextsSetting("COMPANY_PEPPOL_REJECTED_STATUSES"), status);
}

std::string PeppolStatusTexts::technicalText(const std::string& subject) {
    const std::string name = peppolTextsTechnicalPart(subject);
    if (name == "created") return TS::l("1401^created");
    if (name == "sending") return TS::l("1402^sending");
    if (name == "sent") return TS::l("1403^sent");
    if (name == "acknowledged") return TS::l("2883^acknowledged");
    if (name == "accepted") return TS::l("2884^accepted");
    if (name == "rejected") return TS::l("2885^rejected");
    if (name == "invalid") return TS::l("1404^invalid");
    if (name == "send-error") return TS::l("1405^send error");
    return name;
}

std::string PeppolStatusTexts::technicalColour(const std::string& subject) {
    if (isTechnicalStatusToCheck(subject)) return "orange";
    if (isTechnicalStatusRejected(subject)) return "red";
    return "green";
}

std::string PeppolStatusTexts::businessText(const std::string& name) {
    if (name == "acknowledged") return TS::l("2883^acknowledged");
    if (name == "in-process") return TS::l("2886^in-process");
    if (name == "under-query") return TS::l("2887^under-query");
    if (name == "conditionally-accepted") return TS::l("2888^conditionally-accepted");
    if (name == "rejected") return TS::l("2885^rejected");
    if (name == "accepted") return TS::l("2884^accepted");
    if (name == "paid") return TS::l("2889^paid");
    return name;
}

std::string PeppolStatusTexts::businessColour(const std::string& name) {
    if (name == "acknowledged" || name == "accepted" || name == "paid") return "green";
    if (name == "in-process" || name == "under-query" || name == "conditionally-accepted") return "orange";
    if (name == "rejected") return "red";
    return "grey";
}

std::pair<std::string, std::string> PeppolStatusTexts::inbound(int64_t code) {
    switch (code) {
        case 1: return {TS::l("3606^imported"), "blue"};
        case 2: return {TS::l("3607^warning"), "orange"};
        case 3: return {TS::l("3608^error"), "red"};
        case 4: return {TS::l("3609^acknowledged"), "orange"};
        case 5: return {TS::l("3610^accepted"), "green"};
        case 6: return {TS::l("3611^rejected"), "grey"};
        default: return {"", "grey"};
    }
}

}  // namespace neska
