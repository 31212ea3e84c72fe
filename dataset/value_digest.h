#pragma once
// Comparing a long text value in the database by its digest instead of the
// value itself. A statement that compares a value carries it, and the
// drivers copy what they send and what they read (psqlODBC: into libpq's
// buffers, which grow by doubling, and into copies of its own), so that
// comparing a long value costs several times its size in the client.

#include "dataset/field.h"
#include "dataset/group_transaction.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace cc::dataset {

// SHA-256 over bytes given in parts.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    void add(std::string_view bytes);
    // The digest of what was added, as 64 lowercase hex digits; ends it.
    std::string hex();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The SHA-256 of the bytes as 64 lowercase hex digits.
std::string sha256Hex(std::string_view bytes);

// A column as SQL expressions over the bytes the client reads of it: their
// SHA-256 (as sha256Hex gives it), their length, and its first characters.
struct DigestSql {
    std::string digest;
    std::string byteLength;
    std::string start;
};
// None where the dialect or the column's type has no exact expression.
std::optional<DigestSql> digestSql(const Field& field, const std::string& dbmsName);

// Where the database has no such expression, a long value can be read and
// compared by its digest on the client, and kept from changing until it is
// written by a transaction that holds the database's write lock from its
// start, where the dialect has one: the UPDATE then needs no guard for it.
std::optional<TransactionStatements> writeLockedTransaction(const std::string& dbmsName);

} // namespace cc::dataset
