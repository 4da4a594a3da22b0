#pragma once
// The failing checks of a request list as Set Access shows them while the user types: the
// row checks of OK (checkRequestRow) kept row by row, so that an edit re-checks only the rows
// it changed. Which rows count (isRowChecked, up to the end of the list) is worked out again
// at every change, since an edit of one row can move the end of the list.
#include "core/access/RequestRules.h"

#include <optional>
#include <vector>

namespace marvex {

class RequestProblems {
public:
    // Every row checked again (a load, a new set of parameters).
    void recheck(const RequestTable& table, const AccessParameters& params);
    // Rows first .. last checked again, after they changed.
    void recheckRows(const RequestTable& table, const AccessParameters& params, int first, int last);

    // The failures of the list's checked rows in row order: what checkRequestTable gives.
    std::vector<RowCheckFailure> failures() const;
    // The first failing check of a checked row that reads the field; nothing otherwise.
    std::optional<RowCheckFailure> cellFailure(int row, RequestField field) const;
    // The first failing check that reads the field, were its cell to take the text being typed
    // into it (the list itself stays as it is); nothing while the row would not count.
    static std::optional<RowCheckFailure> typedFailure(const RequestTable& table, const AccessParameters& params,
                                                       GridCell cell, const QString& text);

private:
    std::vector<std::vector<RowCheckFailure>> rows_; // failures of row n at n - 1, counting or not
    std::vector<bool> counts_;                       // whether row n is checked, at n - 1
};

} // namespace marvex
