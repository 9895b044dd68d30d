#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/color.h"
#include "store/dao_sqlite/sql_filter.h"

namespace neska {

// The colours of the colour grids. A colour is known by its grid's code and its own code
// together ("BASIC-W" in messages); a grid's not-deleted colours keep the grid from being
// deleted, while a colour itself can always be deleted.
//
// Reads answer a Result (a read that cannot run is its error, never "no colour"); saves and
// deletes answer "" or the message, the store's error included.
class ColorLDAO {
public:
    // A new unsaved colour with a fresh sysUId and its names sized.
    static Result<Color> create();
    // Sizes the names to the item languages; "" or the error.
    [[nodiscard]] static std::string resize(Color& color);

    // A found colour comes sized.
    static Result<std::optional<Color>> get(int64_t id);
    // The first not-deleted colour of that grid with that code.
    static Result<std::optional<Color>> getByColorGridIdAndColorIdSync(const std::string& colorGridId,
                                                                       const std::string& colorId);
    static Result<std::optional<Color>> getByExternalIdSync(int64_t externalIntId);
    // The local colour that an imported one must overwrite: by server id, then by grid and code.
    static Result<std::optional<Color>> getLocalObject(const Color& imported);

    [[nodiscard]] static std::string justSaveSync(Color& color);
    [[nodiscard]] static std::string justSaveAllSync(std::vector<Color>& colors);
    // The rights check, then the grid's code, then the colour's code.
    [[nodiscard]] static std::string canSave(const Color& color);
    // Checked, stamped, stored, and in a cloud folder marked and exported ("color").
    [[nodiscard]] static std::string save(Color& color, bool callCanSave = true, bool isToSynchronize = true);

    // Another not-deleted colour of the same grid with the same code.
    static Result<std::optional<Color>> getSameKeyObject(const Color& color);
    // Soft delete after the rights, first on the server when it has the colour; a deleted
    // colour is undeleted.
    // Network: may call the server; run it as a background job.
    [[nodiscard]] static std::string delete_(Color& color);
    [[nodiscard]] static std::string cloudDelete(const Color& color);
    [[nodiscard]] static std::string undelete(Color& color);
    [[nodiscard]] static std::string canRecreateOnCloud(const Color& color);

    static Result<int64_t> countAll();
    static Result<int64_t> countToSynchronize();
    static Result<std::vector<Color>> getToSynchronize();
    static Result<int64_t> getLastExternalIntId();
    static Result<std::vector<int64_t>> getExternalIds();
    // By grid, then code (count 0: all).
    static Result<std::vector<Color>> getListFilter(int64_t count, const SqlFilterMap& filters, int64_t offset = 0);
    static Result<int64_t> getCountFilter(const SqlFilterMap& filters);

    struct ListOptions {
        int64_t count = 0;     // 0: all (the offset then counts for nothing)
        std::string filter{};  // looked for in the code and the names
        bool isDeleted = false;  // true: deleted and not-deleted colours alike
        int64_t offset = 0;
        // As the colour list of a grid shows them: only the colours whose deleted flag is
        // isDeleted, and only those that have a code.
        bool asListed = false;
    };
    // A page of the colours of one grid, by code.
    static Result<std::vector<Color>> getList(const std::string& colorGridId, const ListOptions& options);
    static Result<std::vector<Color>> getList(const std::string& colorGridId) {
        return getList(colorGridId, ListOptions{});
    }
    // The not-deleted colours of that grid that have a code.
    static Result<int64_t> countColorsOfColorGridId(const std::string& colorGridId);

    // "grid-code", as messages write the key of a colour.
    static std::string keyText(const Color& color);
};

}  // namespace neska
