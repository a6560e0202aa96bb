// The stock status over all styles (POS2040R) as the chain grows: for each
// size of POS_SCALE_STORES (default 50 100 300 500 stores) a database of
// pos-admin generate's data (POS_SCALE_STYLES styles, default 2,000, and 365
// days up to today) on the PostgreSQL server of POS_BENCH_ADMIN_DB (or
// POS_BENCH_DB), made once and kept (pos_scale_<stores>_<styles>), secured,
// with store S0001's own login. Timed under that login, median of 5 after one
// run to warm the cache: the status as the books let it read the other
// stores (the chain's running stock minus the store's own), and the status
// that sums every other store's running rows, as without the books. Goal:
// under 0.5 s at 300 stores, and flat from 50 to 500.
#include "BenchSupport.h"

#include "Generator.h"

#include "reports/StockStatus.h"

#include "db/Books.h"
#include "db/Schema.h"
#include "db/Security.h"
#include "db/Session.h"
#include "db/Statement.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace pos::db;
using namespace pos::reports;

namespace {

const char* const kPassword = "stock-scale-1";

[[noreturn]] void fail(const QString& what)
{
    std::fprintf(stderr, "%s\n", what.toUtf8().constData());
    std::exit(2);
}

// The database of one size on the server, generated when it is not there yet.
DbConfig SizedDatabase(const DbConfig& server, int stores, int styles)
{
    const QString name = QStringLiteral("pos_scale_%1_%2").arg(stores).arg(styles);
    Session admin;
    if (!admin.connect(server))
        fail(admin.lastError());
    Statement exists(admin, QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = :n"));
    exists.bindText(QStringLiteral("n"), name);
    if (!exists.open())
        fail(exists.lastError());
    DbConfig sized = server;
    sized.name = name;
    Session s;
    if (exists.integer(0) == 0) {
        QSqlQuery q(admin.database());
        if (!q.exec(QStringLiteral("CREATE DATABASE %1").arg(name)))
            fail(q.lastError().text());
    } else if (s.connect(sized) && SchemaExists(s) && BooksEnabled(s)) {
        return sized;
    }
    if (!s.connect(sized))
        fail(s.lastError());
    QString error;
    QElapsedTimer t;
    t.start();
    std::fprintf(stderr, "generating %d stores x %d styles x 365 days into %s ...\n", stores, styles,
                 name.toUtf8().constData());
    GeneratorOptions o;
    o.stores = stores;
    o.styles = styles;
    if (!ApplySchema(s, true, &error) ||
        !GenerateData(
            s, o, [](const QString& line) { std::fprintf(stderr, "  %s\n", line.toUtf8().constData()); },
            &error))
        fail(error);
    std::fprintf(stderr, "  generated in %.0f s\n", t.elapsed() / 1000.0);
    return sized;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The stock statement over all styles for store S0001 today: seconds, median
// of 5; *sheet gets every row it returned, to hold the two statements' against
// each other.
double TimeStatus(Session& session, bool chain, QStringList* sheet)
{
    Statement st(session, StockStatusReport::stockSql(false, false, chain));
    st.bindText(QStringLiteral("p_매장코드"), QStringLiteral("S0001"));
    st.bindText(QStringLiteral("p_기준일자"), QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    st.bindText(QStringLiteral("p_품번"), QStringLiteral("%"));
    std::vector<double> seconds;
    for (int i = 0; i < 6; ++i) {
        QElapsedTimer t;
        t.start();
        if (!st.open())
            fail(st.lastError());
        if (i > 0)
            seconds.push_back(static_cast<double>(t.nsecsElapsed()) / 1e9);
    }
    sheet->clear();
    for (bool more = st.first(); more; more = st.next()) {
        QStringList cells;
        for (int c = 0; c < 9; ++c)
            cells << (c < 2 ? st.text(c) : st.decimal(c).toPlainString());
        *sheet << cells.join(QLatin1Char(' '));
    }
    return Median(seconds);
}

qint64 Count(Session& s, const QString& sql)
{
    Statement st(s, sql);
    return st.open() ? st.integer(0) : -1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString url = qEnvironmentVariable("POS_BENCH_ADMIN_DB", qEnvironmentVariable("POS_BENCH_DB"));
    DbConfig server;
    QString error;
    if (url.isEmpty() || !parseDbUrl(url, &server, &error) || !resolvePassword(&server, QString(), &error) ||
        server.driver != QLatin1String("QPSQL")) {
        std::fprintf(stderr,
                     "bench_stock_scale needs a PostgreSQL server (POS_BENCH_ADMIN_DB or POS_BENCH_DB) %s\n",
                     error.toUtf8().constData());
        return 2;
    }
    QList<int> sizes;
    for (const QString& n : qEnvironmentVariable("POS_SCALE_STORES", QStringLiteral("50 100 300 500"))
                                .split(QLatin1Char(' '), Qt::SkipEmptyParts))
        sizes << n.toInt();
    const int styles = qEnvironmentVariableIntValue("POS_SCALE_STYLES") > 0
                           ? qEnvironmentVariableIntValue("POS_SCALE_STYLES")
                           : 2000;

    std::printf("stock status over all styles, store S0001 under its own login, median of 5 (%d styles, 365 "
                "days)\n",
                styles);
    std::printf("%7s %12s %12s %8s %14s %16s %8s\n", "stores", "year rows", "chain rows", "lines",
                "with books s", "summing stores s", "ratio");
    for (int stores : std::as_const(sizes)) {
        const DbConfig sized = SizedDatabase(server, stores, styles);
        Session owner;
        if (!owner.connect(sized) || !SecureDatabase(owner, &error))
            fail(owner.lastError() + error);
        bool created = false;
        if (!CreateStoreLogin(owner, QStringLiteral("S0001"), QString::fromLatin1(kPassword), &created,
                              &error))
            fail(error);
        QSqlQuery analyze(owner.database());
        analyze.exec(QStringLiteral("ANALYZE"));
        DbConfig login = sized;
        login.user = StoreLoginName(QStringLiteral("S0001"));
        login.password = QString::fromLatin1(kPassword);
        Session store;
        if (!store.connect(login))
            fail(store.lastError());
        QStringList sheetWith;
        QStringList sheetWithout;
        const double with = TimeStatus(store, true, &sheetWith);
        const double without = TimeStatus(store, false, &sheetWithout);
        if (sheetWith != sheetWithout)
            fail(QStringLiteral("the two statements differ (%1 and %2 variants)")
                     .arg(sheetWith.size())
                     .arg(sheetWithout.size()));
        const int rowsWith = static_cast<int>(sheetWith.size());
        std::printf(
            "%7d %12lld %12lld %8d %14.3f %16.3f %8.2f\n", stores,
            static_cast<long long>(Count(owner, QStringLiteral("SELECT COUNT(*) FROM 영업매장년계"))),
            static_cast<long long>(Count(owner, QStringLiteral("SELECT COUNT(*) FROM 영업전매장누계"))),
            rowsWith, with, without, without > 0 ? with / without : 0.0);
        std::fflush(stdout);
    }
    return 0;
}
