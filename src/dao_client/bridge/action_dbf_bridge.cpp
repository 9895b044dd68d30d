#include "dao_client/action_ldao.h"
#include "dao_client/bridge/dbf_tools.h"

namespace neska {

namespace {

// Stored Peppol actions go to the bridge's "hist" table, keyed by "histid".
[[maybe_unused]] const bool kActionDbfBridgeInstalled = [] {
    ActionLDAO::setDbfBridge({
        .queue = [](const Action& action) { return DbfTools::addToWriteInDbf({&action}, "hist", "histid"); },
        .writeAll = [] { return DbfTools::writeAllInDbf(); },
    });
    return true;
}();

}  // namespace

}  // namespace neska
