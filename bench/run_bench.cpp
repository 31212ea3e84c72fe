// Speed and memory of a run: fills a table with N rows of YUSCII text (every
// row needs a write), converts it and prints rows per second and the peak
// memory of the process. The dataset holds one row at a time, so memory
// should stay flat however many rows there are.
//
//   bench/run_bench --dsn NAME [--rows N] [--user NAME]
//
// The data source is used as the tool uses it; the table "bench_rows" is
// created (and replaced) in it.

#include "convert/converter.h"
#include "odbc/api.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace {

struct Quiet : cc::convert::RunObserver {
    void status(const std::string&) override {}
    void progress(long long) override {}
    void message(const std::string&) override {}
};

long peakKilobytes()
{
#ifndef _WIN32
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
#else
    return -1;
#endif
}

// Plain ODBC for the set-up, outside the product's code.
void exec(SQLHDBC dbc, const std::string& text)
{
    SQLHSTMT st = SQL_NULL_HANDLE;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st);
    SQLRETURN rc = SQLExecDirect(st, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str())), SQL_NTS);
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
        std::fprintf(stderr, "set-up failed: %s\n", text.c_str());
        std::exit(1);
    }
}

void fill(const std::string& dsn, const std::string& user, long rows)
{
    SQLHENV env = SQL_NULL_HANDLE;
    SQLHDBC dbc = SQL_NULL_HANDLE;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    std::string text = "DSN=" + dsn + ";UID=" + user + ";";
    if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS, nullptr, 0,
                                        nullptr, SQL_DRIVER_NOPROMPT))) {
        std::fprintf(stderr, "cannot connect to %s\n", dsn.c_str());
        std::exit(1);
    }
    exec(dbc, "DROP TABLE IF EXISTS bench_rows");
    exec(dbc, "CREATE TABLE bench_rows (id int primary key, naziv varchar(60), kraj varchar(40), opomba text)");
    exec(dbc, "BEGIN");
    for (long i = 1; i <= rows; ++i)
        exec(dbc, "INSERT INTO bench_rows VALUES (" + std::to_string(i) + ", 'Kova~ d.o.o. " + std::to_string(i)
                      + "', '[kofja Loka', 'Dostava ~evljev in mle~nih izdelkov, stranka @elezar')");
    exec(dbc, "COMMIT");
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
}

} // namespace

int main(int argc, char** argv)
{
    std::string dsn, user = "sa";
    long rows = 20000;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--dsn"))
            dsn = argv[i + 1];
        else if (!std::strcmp(argv[i], "--rows"))
            rows = std::atol(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--user"))
            user = argv[i + 1];
    }
    if (dsn.empty() || rows <= 0) {
        std::fprintf(stderr, "usage: run_bench --dsn NAME [--rows N] [--user NAME]\n");
        return 2;
    }
    fill(dsn, user, rows);
    const long before = peakKilobytes();

    cc::convert::Converter converter;
    converter.fDataSourceChange(dsn, user, "");
    Quiet quiet;
    const auto start = std::chrono::steady_clock::now();
    converter.Button1Click(cc::convert::defaultSourceBoxes(), cc::convert::defaultTargetBoxes(), {"bench_rows"},
                           quiet);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::printf("data source      %s\n", dsn.c_str());
    std::printf("rows converted   %ld (each written back)\n", rows);
    std::printf("time             %.2f s\n", seconds);
    std::printf("rows per second  %.0f\n", rows / seconds);
    std::printf("peak memory      %ld KiB before the run, %ld KiB after\n", before, peakKilobytes());
    return 0;
}
