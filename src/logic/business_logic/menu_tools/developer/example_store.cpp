#include <stdexcept>
#include <string>
#include <vector>

#include "logic/business_logic/menu_tools/developer/example.h"
#include "model/om_api/item.h"
#include "model/om_api/third_party.h"

namespace neska {

void Example::exampleDoc() { throw std::runtime_error("not built"); }
void Example::_cashDrawer() { throw std::runtime_error("not built"); }
void Example::_createCustomer() { throw std::runtime_error("not built"); }
void Example::_inventory() { throw std::runtime_error("not built"); }
void Example::_json() { throw std::runtime_error("not built"); }
void Example::_synchronization() { throw std::runtime_error("not built"); }
void Example::_deleteDocs() { throw std::runtime_error("not built"); }
void Example::_exportCust() { throw std::runtime_error("not built"); }
void Example::_storeCreate() { throw std::runtime_error("not built"); }
void Example::_jsonDecode() { throw std::runtime_error("not built"); }
std::string Example::_unSyncDeleted() { throw std::runtime_error("not built"); }
std::string Example::addChars() { throw std::runtime_error("not built"); }
std::string Example::testSqlite() { throw std::runtime_error("not built"); }
ItemAttributes Example::getSizeColorBatchSerial(const Item&) { throw std::runtime_error("not built"); }
void Example::_displayCust(const std::vector<ThirdParty>&) { throw std::runtime_error("not built"); }
void Example::_displayStock(const Item&) { throw std::runtime_error("not built"); }
void Example::_storeCreateDisplay() { throw std::runtime_error("not built"); }

}  // namespace neska
