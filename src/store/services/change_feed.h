#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace neska {

// What one table's rows did in one committed transaction: the local ids of the rows saved or
// deleted (sorted, each once), or the whole table when too many changed to name them (a bulk
// import page, a delete of every row).
struct TableChanges {
    std::string table;  // the dictionary's table name ("Item", "DocRow")
    bool whole = false;
    std::vector<int64_t> ids;  // empty when whole

    bool has(int64_t id) const;
};

// The changes of one committed unit of work (or of one write outside any), tables in the order
// first written.
struct ChangeSet {
    std::vector<TableChanges> tables;

    bool empty() const { return tables.empty(); }
    const TableChanges* find(std::string_view table) const;
};

namespace detail {
struct ChangeSubscriber;
}

// The subscription to the change announcements: they stop when it is reset or destroyed. A call
// already running on another thread is waited for, so once reset, the handler is never called
// again (reset it from the handler itself, if need be, but never wait there for the thread that
// resets it).
class ChangeSubscription {
public:
    ChangeSubscription() = default;
    ~ChangeSubscription();
    ChangeSubscription(ChangeSubscription&&) noexcept = default;
    ChangeSubscription& operator=(ChangeSubscription&& other) noexcept;
    ChangeSubscription(const ChangeSubscription&) = delete;
    ChangeSubscription& operator=(const ChangeSubscription&) = delete;

    void reset();
    explicit operator bool() const { return subscriber_ != nullptr; }

private:
    friend class ChangeFeed;
    explicit ChangeSubscription(std::shared_ptr<detail::ChangeSubscriber> subscriber);
    std::shared_ptr<detail::ChangeSubscriber> subscriber_;
};

// The announcements of committed changes, process-wide: the store publishes each change set once
// the outermost transaction of its thread has committed (SqliteService::noteChange); nothing of a
// rolled-back attempt is ever published. Subscribers come from the layers above.
class ChangeFeed {
public:
    using Handler = std::function<void(const ChangeSet&)>;
    // Carries a call to the thread that must run it (the window thread, queued); empty: the
    // handler runs at once on the committing thread.
    using Deliver = std::function<void(std::function<void()>)>;

    // The handler gets the part of each set about the tables named (all tables when none), and
    // nothing for a set that touches none of them.
    [[nodiscard]] static ChangeSubscription subscribe(std::vector<std::string> tables, Handler onChanges,
                                                      Deliver deliver = {});

    // Hands the set to every subscriber whose tables it touches; a handler's exception is logged.
    static void publish(const ChangeSet& changes);
};

// Where the store writes rows, it notes them here; they are published with the rest of the
// outermost transaction of this thread once it has ended, at once outside one. A rollback drops
// what it wrote on the connections it rolled back, a lock's re-run included, so that only
// committed rows are announced. Kept beside the transactions (sqlite_service.cpp).
class ChangeNotes {
public:
    // The row of the table with that local id was saved or deleted.
    static void row(const std::string& table, int64_t id, bool isLocal);
    // The row just inserted on the table's connection.
    static void inserted(const std::string& table, bool isLocal);
    // Too many rows of the table to name, or all of them.
    static void wholeTable(const std::string& table, bool isLocal);
    // Whether the transaction open on this thread (none: false) wrote that row of the table, or
    // noted the whole table: a later save of the row is the same work's.
    static bool writtenInTransaction(const std::string& table, int64_t id, bool isLocal);

    // While it lives, the rows this thread writes to the table are noted as the whole table,
    // once (a bulk page pays no note per row).
    class AsWholeTable {
    public:
        AsWholeTable(const std::string& table, bool isLocal);
        ~AsWholeTable();
        AsWholeTable(const AsWholeTable&) = delete;
        AsWholeTable& operator=(const AsWholeTable&) = delete;
    };
};

}  // namespace neska
