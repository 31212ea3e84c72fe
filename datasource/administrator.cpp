#include "datasource/administrator.h"

#include "odbc/api.h"
#include "odbc/check.h"
#include "odbc/environment.h"

#include <algorithm>
#include <array>

namespace cc::datasource {

namespace {

constexpr SQLSMALLINT kBufferSize = 256;
using Buffer = std::array<SQLCHAR, kBufferSize>;

// The buffer's text up to its first zero byte, at most the whole buffer.
std::string text(const Buffer& buffer)
{
    const auto end = std::find(buffer.begin(), buffer.end(), SQLCHAR{0});
    return std::string(buffer.begin(), end);
}

SQLUSMALLINT firstDirection(DataSourceType type)
{
    switch (type) {
    case DataSourceType::dsUser: return SQL_FETCH_FIRST_USER;
    case DataSourceType::dsSystem: return SQL_FETCH_FIRST_SYSTEM;
    case DataSourceType::dsDefault: break;
    }
    return SQL_FETCH_FIRST;
}

} // namespace

std::string upperAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

const std::vector<std::string>& Administrator::dataSourceNames()
{
    if (stale_)
        enumerate();
    return names_;
}

std::string Administrator::driverDescription(const std::string& name)
{
    if (stale_)
        enumerate();
    const std::string wanted = upperAscii(name);
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (upperAscii(names_[i]) == wanted)
            return descriptions_[i];
    return {};
}

void Administrator::enumerate()
{
    names_.clear();
    descriptions_.clear();
    const SQLHENV env = odbc::environment();
    SQLUSMALLINT direction = firstDirection(DataSourceType);
    for (;;) {
        Buffer name{}, description{};
        SQLSMALLINT nameLength = 0, descriptionLength = 0;
        const SQLRETURN rc = odbc::api().DataSources(env, direction, name.data(), kBufferSize, &nameLength,
                                                     description.data(), kBufferSize, &descriptionLength);
        // SQL_NO_DATA ends the list; an error ends it just as quietly,
        // keeping what was read.
        if (!odbc::succeeded(rc))
            break;
        names_.push_back(text(name));
        descriptions_.push_back(text(description));
        direction = SQL_FETCH_NEXT;
    }
    stale_ = false;
}

} // namespace cc::datasource
