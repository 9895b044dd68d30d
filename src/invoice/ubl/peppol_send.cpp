#include "invoice/ubl/zavivi_tools.h"

namespace neska {

std::string Peppol::send(Doc& /*doc*/, bool /*batch*/) { return "The Peppol sending is not available yet."; }

}  // namespace neska
