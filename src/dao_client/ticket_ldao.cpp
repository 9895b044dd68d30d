#include "dao_client/ticket_ldao.h"

#include <exception>
#include <mutex>
#include <utility>

#include "services/base/log_service.h"

namespace neska {

namespace {

std::mutex& ticketSenderMutex() {
    static std::mutex mutex;
    return mutex;
}

TicketLDAO::Sender& ticketSender() {
    static TicketLDAO::Sender sender;
    return sender;
}

}  // namespace

void TicketLDAO::setSender(Sender sender) {
    std::lock_guard lock(ticketSenderMutex());
    ticketSender() = std::move(sender);
}

std::string TicketLDAO::ticketSend(const Doc& doc, const std::string& address) {
    Sender sender;
    {
        std::lock_guard lock(ticketSenderMutex());
        sender = ticketSender();
    }
    if (!sender) {
        const std::string error = "The ticket cannot be e-mailed: no e-mail service is set up";
        LogService::error("TicketLDAO.ticketSend(" + doc.toString() + ", " + address + "): " + error);
        return error;
    }
    LogService::info("TicketLDAO.ticketSend(" + doc.toString() + ", " + address + ")");
    try {
        std::string error = sender(doc, address);
        if (!error.empty()) LogService::error("TicketLDAO.ticketSend(" + doc.toString() + "): " + error);
        return error;
    } catch (const std::exception& e) {
        LogService::error("TicketLDAO.ticketSend(" + doc.toString() + "): " + e.what());
        return e.what();
    }
}

}  // namespace neska
