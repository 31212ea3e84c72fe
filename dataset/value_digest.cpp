#include "dataset/value_digest.h"

#include "errors/errors.h"
#include "text/ascii.h"

#include <array>
#include <memory>

#ifdef _WIN32
#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>
#else
#include <openssl/evp.h>
#endif

namespace cc::dataset {

namespace {
std::string hexOf(const std::array<unsigned char, 32>& digest)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char b : digest) {
        hex += kDigits[b >> 4];
        hex += kDigits[b & 0xF];
    }
    return hex;
}
} // namespace

#ifdef _WIN32
// Windows' own cryptography (bcrypt.dll), which every supported Windows has.
struct Sha256::State {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    ~State()
    {
        if (hash)
            BCryptDestroyHash(hash);
        if (algorithm)
            BCryptCloseAlgorithmProvider(algorithm, 0);
    }
};

namespace {
void check(NTSTATUS status, const char* call)
{
    if (!BCRYPT_SUCCESS(status))
        throw EODBCExpress(std::string("SHA-256: ") + call + " failed.");
}
} // namespace

Sha256::Sha256()
    : state_(std::make_unique<State>())
{
    check(BCryptOpenAlgorithmProvider(&state_->algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0),
          "BCryptOpenAlgorithmProvider");
    check(BCryptCreateHash(state_->algorithm, &state_->hash, nullptr, 0, nullptr, 0, 0), "BCryptCreateHash");
}

void Sha256::add(std::string_view bytes)
{
    // In parts: the length is a ULONG.
    constexpr std::size_t kPart = std::size_t{1} << 30;
    for (std::size_t at = 0; at < bytes.size(); at += kPart) {
        const std::string_view part = bytes.substr(at, kPart);
        check(BCryptHashData(state_->hash, reinterpret_cast<PUCHAR>(const_cast<char*>(part.data())),
                             static_cast<ULONG>(part.size()), 0),
              "BCryptHashData");
    }
}

namespace {
std::array<unsigned char, 32> finish(BCRYPT_HASH_HANDLE hash)
{
    std::array<unsigned char, 32> digest{};
    check(BCryptFinishHash(hash, digest.data(), static_cast<ULONG>(digest.size()), 0), "BCryptFinishHash");
    return digest;
}
} // namespace

std::string Sha256::hex() { return hexOf(finish(state_->hash)); }
#else
struct Sha256::State {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    ~State() { EVP_MD_CTX_free(context); }
};

Sha256::Sha256()
    : state_(std::make_unique<State>())
{
    if (!state_->context || !EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr))
        throw EODBCExpress("SHA-256: EVP_DigestInit_ex failed.");
}

void Sha256::add(std::string_view bytes)
{
    if (!EVP_DigestUpdate(state_->context, bytes.data(), bytes.size()))
        throw EODBCExpress("SHA-256: EVP_DigestUpdate failed.");
}

std::string Sha256::hex()
{
    std::array<unsigned char, 32> digest{};
    unsigned int length = 0;
    if (!EVP_DigestFinal_ex(state_->context, digest.data(), &length) || length != digest.size())
        throw EODBCExpress("SHA-256: EVP_DigestFinal_ex failed.");
    return hexOf(digest);
}
#endif

Sha256::~Sha256() = default;

std::string sha256Hex(std::string_view bytes)
{
    Sha256 digest;
    digest.add(bytes);
    return digest.hex();
}

std::optional<DigestSql> digestSql(const Field& field, const std::string& dbmsName)
{
    if (dbmsName != "PostgreSQL" || field.wide)
        return std::nullopt;
    // Its character types without padding: bpchar drops its trailing blanks
    // when it becomes text, and the bytes as read keep them.
    const std::string type = text::upperAscii(field.typeName);
    if (type != "TEXT" && type != "VARCHAR" && type != "CHARACTER VARYING")
        return std::nullopt;
    // The bytes in the session's client encoding: what the driver reads.
    // (psqlODBC on Windows turns LF into CR LF in what it reads while its
    // LFConversion is on, its default there: such a value's digest differs,
    // and it is taken as changed, never written over.)
    const std::string name = text::delimited(field.name);
    const std::string bytes = "convert_to(" + name + ", pg_client_encoding())";
    return DigestSql{"encode(sha256(" + bytes + "), 'hex')", "octet_length(" + bytes + ")", "substr(" + name + ", 1, 256)"};
}

std::optional<TransactionStatements> writeLockedTransaction(const std::string& dbmsName)
{
    // SQLite has one writer at a time: BEGIN IMMEDIATE takes the write lock
    // at once (waiting as long as its busy timeout), and readers go on.
    if (dbmsName == "SQLite")
        return TransactionStatements{"BEGIN IMMEDIATE", "COMMIT", "ROLLBACK"};
    return std::nullopt;
}

} // namespace cc::dataset
