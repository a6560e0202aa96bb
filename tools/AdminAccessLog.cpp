// pos-admin access-log: head office reads the log of who looked at
// customers' personal data, and removes rows past the retention period.
#include "AdminCommands.h"

#include "db/CustomerAccessLog.h"
#include "db/Session.h"

#include <QDate>

using namespace pos::db;

namespace {

bool isDay(const QString& text)
{
    return text.size() == 8 && QDate::fromString(text, QStringLiteral("yyyyMMdd")).isValid();
}

} // namespace

// `pos-admin access-log --db URL --from yyyymmdd --to yyyymmdd [--store CODE] [--customer CODE]`
// prints the rows of the period, oldest first, one line each, tab-separated
// under a line of headings; `--purge-before yyyymmdd` deletes the rows of
// the days before it instead, once they are past the retention period.
int RunAccessLogCommand(AdminContext& ctx)
{
    const QString usage =
        QStringLiteral("사용법: pos-admin access-log --db URL --from yyyymmdd --to yyyymmdd [--store CODE] "
                       "[--customer CODE]\n"
                       "       pos-admin access-log --db URL --purge-before yyyymmdd");
    // The log is head office's: a store's login may only add rows to it.
    if (ctx.session.isStoreLogin()) {
        ctx.err << "고객 개인정보 접근 기록은 본사 계정으로만 보거나 지울 수 있습니다." << Qt::endl;
        return 1;
    }
    const QString before = optionValue(ctx.args, QStringLiteral("--purge-before"));
    if (!before.isEmpty()) {
        if (!isDay(before)) {
            ctx.err << "--purge-before 날짜가 올바르지 않습니다 (yyyymmdd): " << before << Qt::endl;
            return 2;
        }
        int removed = 0;
        QString error;
        if (!PurgeCustomerAccess(ctx.session, before, &removed, &error)) {
            ctx.err << "접근 기록을 지우지 않았습니다: " << error.simplified() << Qt::endl;
            return 1;
        }
        ctx.out << before << " 이전의 접근 기록 " << removed << "건을 지웠습니다." << Qt::endl;
        return 0;
    }
    CustomerAccessFilter filter;
    filter.from = optionValue(ctx.args, QStringLiteral("--from"));
    filter.to = optionValue(ctx.args, QStringLiteral("--to"));
    filter.store = optionValue(ctx.args, QStringLiteral("--store")).trimmed();
    filter.customerCode = optionValue(ctx.args, QStringLiteral("--customer")).trimmed();
    if (!isDay(filter.from) || !isDay(filter.to) || filter.from > filter.to) {
        ctx.err << usage << Qt::endl;
        return 2;
    }
    QList<CustomerAccess> rows;
    QString error;
    if (!ReadCustomerAccess(ctx.session, filter, &rows, &error)) {
        ctx.err << "접근 기록을 읽지 못했습니다: " << error.simplified() << Qt::endl;
        return 1;
    }
    ctx.out << "접근일시\t매장코드\t접속계정\t사번\t단말기\t고객코드\t보고서\t고객수\t행위\t기록키"
            << Qt::endl;
    for (const CustomerAccess& a : rows)
        ctx.out << a.at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) << '\t' << a.store << '\t' << a.login
                << '\t' << a.operatorId << '\t' << a.host << '\t' << a.customerCode << '\t' << a.report
                << '\t' << a.customers << '\t' << a.action << '\t' << a.key << Qt::endl;
    return 0;
}
