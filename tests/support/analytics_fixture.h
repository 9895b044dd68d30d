#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/services/session_service.h"
#include "model/om_api/analytics.h"
#include "model/om_api/analytics_structure.h"
#include "store/dao_client/analytics_ldao.h"
#include "store/dao_client/analytics_structure_ldao.h"

namespace neska::test {

// A level of the items' analytics (entity "A"), stored as it is on the engine in use.
inline void addItemAnalyticsLevel(const std::string& level, const std::string& name, bool isChild) {
    AnalyticsStructure s;
    s.sysUId = SessionService::sysUId();
    s.entity = "A";
    s.level = level;
    s.names = {name};
    s.isChildOfPreviousLevel = isChild;
    ASSERT_EQ(AnalyticsStructureLDAO::justSaveSync(s), "");
}

// A code of that level of the items' analytics, under parent (empty: none), stored as it is on the engine in use.
inline void addItemAnalyticsCode(const std::string& level, const std::string& id, const std::string& parent,
                                 const std::string& name) {
    Analytics a;
    a.sysUId = SessionService::sysUId();
    a.entity = "A";
    a.level = level;
    a.analyticsId = id;
    a.parentId = parent;
    a.names = {name};
    ASSERT_EQ(AnalyticsLDAO::justSaveSync(a), "");
}

}  // namespace neska::test
