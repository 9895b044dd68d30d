// The local side of the colour, grid, discount, action type and point-of-sale agent tables,
// filled in when the library loads (before any worker starts): the server access layer sits
// below the local data access.

#include "store/dao/action_type_dao.h"
#include "store/dao/agent_pos_dao.h"
#include "store/dao/color_dao.h"
#include "store/dao/color_grid_dao.h"
#include "store/dao/discount_dao.h"
#include "store/dao/size_grid_dao.h"
#include "store/dao_client/action_type_ldao.h"
#include "store/dao_client/agent_pos_ldao.h"
#include "store/dao_client/color_grid_ldao.h"
#include "store/dao_client/color_ldao.h"
#include "store/dao_client/discount_ldao.h"
#include "store/dao_client/server_table_locals.h"
#include "store/dao_client/size_grid_ldao.h"

namespace neska {
namespace {

[[maybe_unused]] const bool installedGrids = [] {
    ColorDAO::descriptor().local = localOpsOf<Color, ColorLDAO>();
    ColorGridDAO::descriptor().local = localOpsOf<ColorGrid, ColorGridLDAO>();
    DiscountDAO::descriptor().local = localOpsOf<Discount, DiscountLDAO>();
    ActionTypeDAO::descriptor().local = localOpsOf<ActionType, ActionTypeLDAO>();
    SizeGridDAO::descriptor().local = localOpsOf<SizeGrid, SizeGridLDAO>();
    AgentPosDAO::descriptor().local = localOpsOf<AgentPos, AgentPosLDAO>();
    DiscountDAO::storedCustoms() = [](int64_t id) -> Result<std::optional<std::string>> {
        Result<std::optional<Discount>> stored = DiscountLDAO::get(id);
        if (!stored.ok()) return failure(stored.error());
        if (!stored.value()) return std::optional<std::string>{};
        return std::optional<std::string>(stored.value()->customs);
    };
    return true;
}();

}  // namespace
}  // namespace neska
