// pos-admin books enable|check|disable: the totals, sales records and
// purchase points the database keeps with every document.
#include "AdminCommands.h"

#include "db/Books.h"
#include "db/Session.h"

#include <QDate>
#include <QElapsedTimer>

#include <cstdio>
#include <unistd.h>

using namespace pos::db;

namespace {

// Picks one of three handlers by the first word and turns its result into text and an exit code: 2
// for bad usage, 1 for a failed call. The enable and check handlers validate --from through
// dateOption before calling the database layer, then report their steps through a ProgressLine
// that lives only as long as that call.
const char* kBooksUsage = "사용법: pos-admin books enable --db URL [--from yyyymmdd]\n"
                          "       pos-admin books check --db URL [--store CODE] [--from yyyymmdd]\n"
                          "       pos-admin books disable --db URL";

// One line on a terminal, written over as the steps go; nothing otherwise.
class ProgressLine
{
public:
    // The terminal test looks at the process's stderr, not at the stream given, so a redirected
    // stderr gets no escape codes.
    explicit ProgressLine(QTextStream& err) : m_err(err), m_terminal(isatty(fileno(stderr)) == 1)
    {
        m_timer.start();
    }
    ~ProgressLine()
    {
        if (m_shown)
            m_err << "\r\x1b[K" << Qt::flush;
    }
    BooksProgress callback()
    {
        // The lambda holds this, so the callback must not be called once the ProgressLine is gone.
        return [this](const QString& line) {
            if (!m_terminal)
                return;
            // Clears the row first, or a shorter text would leave the tail of a longer one; 12340
            // ms shows as 12.3 s.
            m_err << "\r\x1b[K" << QStringLiteral("%1 s  ").arg(m_timer.elapsed() / 1000.0, 0, 'f', 1) << line
                  << Qt::flush;
            m_shown = true;
        };
    }

private:
    QTextStream& m_err;
    bool m_terminal;
    bool m_shown = false;
    QElapsedTimer m_timer;
};

bool dateOption(AdminContext& ctx, QString* from)
{
    *from = optionValue(ctx.args, QStringLiteral("--from")).trimmed();
    // Empty passes and means no starting date. Otherwise length and calendar both count: 20240230
    // has eight digits but is no real day.
    if (from->isEmpty() ||
        (from->size() == 8 && QDate::fromString(*from, QStringLiteral("yyyyMMdd")).isValid()))
        return true;
    ctx.err << "--from 날짜가 올바르지 않습니다 (yyyymmdd): " << *from << Qt::endl;
    return false;
}

int enable(AdminContext& ctx)
{
    QString from;
    if (!dateOption(ctx, &from))
        return 2;
    QElapsedTimer timer;
    timer.start();
    QString error;
    bool ok = false;
    {
        // The block destroys the ProgressLine before ok is looked at, so its row is erased before
        // a message is written.
        ProgressLine progress(ctx.err);
        ok = EnableBooks(ctx.session, from, progress.callback(), &error);
    }
    if (!ok) {
        ctx.err << "장부를 켜지 못했습니다: " << error.simplified() << Qt::endl;
        return 1;
    }
    ctx.out << "장부를 켰습니다: 합계, 판매자료, 고객포인트를 "
            << (from.isEmpty() ? QStringLiteral("모든 문서에서")
                               : QStringLiteral("%1 부터의 문서에서").arg(from))
            << " 다시 계산했습니다 (" << QString::number(timer.elapsed() / 1000.0, 'f', 1) << " s)."
            << Qt::endl;
    return 0;
}

int check(AdminContext& ctx)
{
    QString from;
    if (!dateOption(ctx, &from))
        return 2;
    const QString store = optionValue(ctx.args, QStringLiteral("--store")).trimmed().toUpper();
    QList<BooksDifference> differences;
    QString error;
    bool ok = false;
    {
        ProgressLine progress(ctx.err);
        ok = CheckBooks(ctx.session, store, from, &differences, progress.callback(), &error);
    }
    if (!ok) {
        ctx.err << "장부를 확인하지 못했습니다: " << error.simplified() << Qt::endl;
        return 1;
    }
    if (differences.isEmpty()) {
        ctx.out << "차이가 없습니다." << Qt::endl;
        return 0;
    }
    ctx.out << "테이블\t키\t열\t저장값\t계산값" << Qt::endl;
    for (const BooksDifference& d : std::as_const(differences))
        ctx.out << d.table << '\t' << d.key << '\t' << d.column << '\t' << d.stored << '\t' << d.computed
                << Qt::endl;
    ctx.out << "차이 " << differences.size() << "건" << Qt::endl;
    // Differences share exit code 1 with a failed check, so only 0 means that the books agree.
    return 1;
}

int disable(AdminContext& ctx)
{
    QString error;
    if (!DisableBooks(ctx.session, &error)) {
        ctx.err << "장부를 끄지 못했습니다: " << error.simplified() << Qt::endl;
        return 1;
    }
    ctx.out << "장부 트리거를 지웠습니다. 합계는 이제 본사의 시스템이 씁니다." << Qt::endl;
    return 0;
}

} // namespace

int RunBooksCommand(AdminContext& ctx)
{
    // With no words value(0) gives an empty string, which matches no subcommand and ends at the
    // usage text.
    const QString what = ctx.args.value(0);
    if (what == QLatin1String("enable"))
        return enable(ctx);
    if (what == QLatin1String("check"))
        return check(ctx);
    if (what == QLatin1String("disable"))
        return disable(ctx);
    ctx.err << kBooksUsage << Qt::endl;
    return 2;
}
