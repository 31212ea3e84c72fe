/*
 * Orders rows by their key columns: the first column that differs decides, NULL sorts before any
 * value, integer columns fetched as text compare by value, and all others by their bytes.
 */
#include "dataset/key_order.h"

#include <cstdlib>

namespace cc::dataset {

namespace {

bool integral(FieldType t) { return t == FieldType::ftInteger || t == FieldType::ftLargeint; }

// -1, 0, 1: integers as text ("-12", "7") by value.
int compareIntegers(const std::string& a, const std::string& b)
{
    const long long x = std::strtoll(a.c_str(), nullptr, 10), y = std::strtoll(b.c_str(), nullptr, 10);
    return x < y ? -1 : x > y ? 1 : 0;
}

int compare(const Field& a, const Field& b)
{
    if (a.isNull || b.isNull)
        return a.isNull == b.isNull ? 0 : a.isNull ? -1 : 1;
    // By value, so "9" comes before "10", which a byte comparison would put after it.
    if (integral(a.type) && a.cType == SQL_C_CHAR)
        return compareIntegers(a.value, b.value);
    const int c = a.value.compare(b.value);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

} // namespace

bool keyBefore(const std::vector<Field>& a, const std::vector<Field>& b, const std::vector<std::size_t>& keys)
{
    for (std::size_t k : keys)
        if (const int c = compare(a[k], b[k]))
            return c < 0;
    // Equal keys give false both ways.
    return false;
}

} // namespace cc::dataset
