/*
 * Keeps each text value beside its byte length in parallel vectors, then binds them as one-based
 * VARCHAR parameters that point into these owned buffers.
 */
#include "dataset/text_parameters.h"

#include <algorithm>

namespace cc::dataset {

TextParameters::TextParameters(std::vector<std::string> values) : values_(std::move(values))
{
    for (const auto& v : values_)
        lengths_.push_back(static_cast<SQLLEN>(v.size()));
}

void TextParameters::bindTo(odbc::Statement& statement)
{
    // The declared size is at least 1, so an empty value never gets a zero column size.
    for (std::size_t n = 0; n < values_.size(); ++n)
        statement.bindParameter(static_cast<SQLUSMALLINT>(n + 1), SQL_C_CHAR, SQL_VARCHAR,
                                std::max<SQLULEN>(values_[n].size(), 1), 0, values_[n].data(), lengths_[n],
                                &lengths_[n]);
}

} // namespace cc::dataset
