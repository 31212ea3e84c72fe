#pragma once
// Text values for a statement's "?" markers, kept where the statement reads
// them at every execute.

#include "odbc/statement.h"

#include <string>
#include <vector>

namespace cc::dataset {

class TextParameters {
public:
    TextParameters() = default;
    explicit TextParameters(std::vector<std::string> values);
    bool empty() const noexcept { return values_.empty(); }
    // Binds each value in order as narrow text (no NULL among them).
    void bindTo(odbc::Statement& statement);

private:
    std::vector<std::string> values_;
    std::vector<SQLLEN> lengths_;
};

} // namespace cc::dataset
