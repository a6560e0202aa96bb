// pos-admin journal: a counter's journal of taken slips, read (and sent) away
// from the counter, e.g. by head office from a copy of the file.
#include "AdminCommands.h"

#include "journal/JournalLock.h"
#include "journal/SaleJournal.h"
#include "journal/SlipSender.h"

#include "db/Session.h"
#include "db/Settings.h"

#include <QFileInfo>

using namespace pos::db;
using namespace pos::journal;

namespace {

QString stateText(SlipState s)
{
    switch (s) {
    case SlipState::Unsent:
        return QStringLiteral("미전송");
    case SlipState::Sending:
        return QStringLiteral("전송중단");
    case SlipState::Posted:
        return QStringLiteral("전송완료");
    case SlipState::Refused:
        return QStringLiteral("거절");
    }
    return QString();
}

void list(SaleJournal& journal, QTextStream& out)
{
    bool ok = false;
    const QList<JournalSlip> slips = journal.all(&ok);
    out << "전표키\t매장코드\t판매일자\t임시번호\t판매번호\t상태\t기록시각\t거절사유" << Qt::endl;
    for (const JournalSlip& s : slips)
        out << s.key << '\t' << s.store << '\t' << s.date << '\t' << s.provisional << '\t' << s.posted << '\t'
            << stateText(s.state) << '\t' << s.takenAt << '\t' << s.refusal.simplified() << Qt::endl;
}

} // namespace

// `pos-admin journal --file F [--send --db URL]`: lists the journal's slips
// (key, store, date, provisional and posted number, state, time taken,
// refusal); with --send first posts its unsent slips, oldest first, holding
// the journal's lock so that the counter's own sender does not send them too.
// Exit 0 when every unsent slip was sent (or with nothing to send), 1 on a
// failure or a slip the server refused, 2 on a usage error.
int RunJournalCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    const QString file = optionValue(args, QStringLiteral("--file"));
    const bool send = hasFlag(args, QStringLiteral("--send"));
    if (file.isEmpty() || (send && optionValue(args, QStringLiteral("--db")).isEmpty() &&
                           !args.contains(QStringLiteral("--config")))) {
        err << "사용법: pos-admin journal --file FILE [--send --db URL]" << Qt::endl;
        return 2;
    }
    if (!QFileInfo::exists(file)) {
        err << "판매 저널 파일이 없습니다: " << file << Qt::endl;
        return 1;
    }
    SaleJournal journal;
    QString error;
    if (!journal.open(file, &error)) {
        err << error << Qt::endl;
        return 1;
    }
    int rc = 0;
    if (send) {
        Settings settings;
        if (!Settings::load(args, &settings, &error)) {
            err << error << Qt::endl;
            return 2;
        }
        JournalLock lock;
        if (!lock.tryLock(file, &error)) {
            err << (error.isEmpty()
                        ? QStringLiteral("이 판매 저널은 다른 프로그램이 전송하고 있습니다: ") + file
                        : error)
                << Qt::endl;
            return 1;
        }
        Session session(settings.db);
        if (!connectOrSay(session, settings.db, err))
            return 1;
        // A store's login sends its own store's slips; head office's every store's.
        SlipSender sender(session, journal, session.loginStore());
        const SlipSender::Pass pass = sender.sendPending();
        out << "전송 " << pass.posted << "건, 거절 " << pass.refused << "건" << Qt::endl;
        if (pass.end != SlipSender::End::Done) {
            err << "전송을 마치지 못했습니다: " << pass.error.simplified() << Qt::endl;
            rc = 1;
        } else if (pass.refused > 0) {
            err << "서버가 거절한 판매자료가 있습니다 (상태 '거절')." << Qt::endl;
            rc = 1;
        }
    }
    list(journal, out);
    return rc;
}
