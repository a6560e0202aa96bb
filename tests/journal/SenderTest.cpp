// The journal and its sender on SQLite and on PostgreSQL (under the store's
// own login): the file, slips sent oldest first, a refusal kept and told
// once, an interrupted posting asked for by key, one sender per journal, and
// F10's own refusal that keeps the slip on screen.
#include "../sales/SalesFixture.h"

#include "app/TXStrGrid.h"
#include "journal/JournalLock.h"
#include "journal/JournalState.h"
#include "journal/SaleJournal.h"
#include "journal/SlipSender.h"
#include "sales/SalesData.h"
#include "sales/TPOS0000MForm.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

#include <sys/stat.h>

using namespace pos::db;
using namespace pos::journal;
using namespace pos::sales;

namespace {

class JournalSending : public SalesTest
{
protected:
    void SetUp() override
    {
        SalesTest::SetUp();
        m_path = m_dir.filePath(QStringLiteral("data/journal.db"));
        QString error;
        ASSERT_TRUE(m_journal.open(m_path, &error)) << error.toStdString();
    }

    // A slip of one line of `style` as item entry and posting build it, taken unsent.
    JournalSlip take(const char* style, const char* colour = "10")
    {
        ItemLookup lookup(session(), services().trace);
        const QString size = QString::fromLatin1(style) == QLatin1String("MK241301") ? QStringLiteral("095")
                                                                                     : QStringLiteral("100");
        bool ok = false;
        const auto d = lookup.detail(QString::fromLatin1(style), QString::fromLatin1(colour), size, &ok);
        SaleSlip slip;
        EXPECT_TRUE(
            slip.addLine(size, d.sizePosition, d.brand,
                         lookup.prices(QStringLiteral("A1001"), QString::fromLatin1(style),
                                       QString::fromLatin1(colour), QStringLiteral("20261215"), &ok)));
        JournalSlip j = MakeJournalSlip(slip, QString(), context(), NewSlipKey());
        j.provisional = QStringLiteral("0001");
        QString error;
        EXPECT_TRUE(m_journal.take(j, &error)) << error.toStdString();
        return j;
    }
    QString storedNumber(const QString& key)
    {
        return scalar(QStringLiteral("SELECT MAX(판매번호) FROM 영업판매 WHERE 전표키 = '%1'").arg(key));
    }
    JournalSlip load(const QString& key)
    {
        JournalSlip s;
        EXPECT_TRUE(m_journal.load(key, &s));
        return s;
    }

    QTemporaryDir m_dir;
    QString m_path;
    SaleJournal m_journal;
};

TEST_F(JournalSending, TheJournalIsTheClerksAloneWrittenAheadAndSynchronous)
{
    struct stat st
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(m_path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("journal-look"));
    db.setDatabaseName(m_path);
    ASSERT_TRUE(db.open());
    {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("wal"));
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("journal-look"));

    // A slip is taken whole: its lines exactly as posting writes them.
    const JournalSlip taken = take("MC241002");
    const JournalSlip back = load(taken.key);
    EXPECT_EQ(back.rows, taken.rows);
    EXPECT_EQ(back.state, SlipState::Unsent);
    EXPECT_EQ(back.rows[0][SaleColumn(QStringLiteral("공급금액"))], QStringLiteral("8655"));
    // A second take of the same key is refused whole.
    QString error;
    EXPECT_FALSE(m_journal.take(taken, &error));
    // A slip whose line the journal refuses (no key on it) leaves nothing, not even its slip row.
    JournalSlip broken = taken;
    broken.key = NewSlipKey();
    broken.rows[0][SaleColumn(QStringLiteral("전표키"))] = QString();
    EXPECT_FALSE(m_journal.take(broken, &error));
    bool ok = false;
    EXPECT_EQ(m_journal.all(&ok).size(), 1);
    EXPECT_EQ(m_journal.unsentCount(QStringLiteral("A1001")), 1);
    EXPECT_EQ(m_journal.unsentCount(QStringLiteral("A1002")), 0);
    // The next provisional number follows the unsent slips of the day.
    EXPECT_EQ(m_journal.nextProvisional(QStringLiteral("A1001"), QStringLiteral("20261215"),
                                        QStringLiteral("0001")),
              QStringLiteral("0002"));
    EXPECT_EQ(m_journal.nextProvisional(QStringLiteral("A1001"), QStringLiteral("20261216"),
                                        QStringLiteral("0001")),
              QStringLiteral("0001"));
}

TEST_F(JournalSending, SlipsGoOldestFirstARefusedOneIsKeptAndToldOnce)
{
    // The server refuses the knitwear's lines (a closed style, say), nothing else.
    if (isPostgres()) {
        execSql(QStringLiteral("CREATE FUNCTION refuse_knit() RETURNS trigger AS $$ BEGIN "
                               "IF NEW.품번 = 'MK241301' THEN RAISE EXCEPTION '판매 불가 품번'; END IF; "
                               "RETURN NEW; END $$ LANGUAGE plpgsql"));
        execSql(QStringLiteral("CREATE TRIGGER refuse_knit BEFORE INSERT ON 영업판매 FOR EACH ROW "
                               "EXECUTE FUNCTION refuse_knit()"));
    } else {
        execSql(
            QStringLiteral("CREATE TRIGGER refuse_knit BEFORE INSERT ON 영업판매 "
                           "WHEN NEW.품번 = 'MK241301' BEGIN SELECT RAISE(ABORT, '판매 불가 품번'); END"));
    }
    const JournalSlip a = take("MJ241001");
    const JournalSlip b = take("MK241301", "20");
    const JournalSlip c = take("MC241002");
    Session sender(storeConfig(QStringLiteral("A1001")));
    SlipSender s(sender, m_journal, QStringLiteral("A1001"));
    const SlipSender::Pass pass = s.sendPending();
    EXPECT_EQ(pass.end, SlipSender::End::Done);
    EXPECT_EQ(pass.posted, 2);
    EXPECT_EQ(pass.refused, 1);
    EXPECT_EQ(storedNumber(a.key), QStringLiteral("0001"));
    EXPECT_EQ(storedNumber(c.key), QStringLiteral("0002"));
    EXPECT_EQ(load(a.key).posted, QStringLiteral("0001"));
    const JournalSlip refused = load(b.key);
    EXPECT_EQ(refused.state, SlipState::Refused);
    EXPECT_TRUE(refused.refusal.contains(QStringLiteral("판매 불가 품번"))) << refused.refusal.toStdString();
    EXPECT_EQ(salesRows(), 2);

    // The sales screen tells the clerk once, and a restart does not tell again.
    JournalState state(&m_journal);
    TPOS0000MForm form(session(), context(), messages(), services().settings, services().trace);
    form.setJournal(&m_journal, &state, QString());
    state.setStore(QStringLiteral("A1001"));
    ASSERT_EQ(messages().texts().size(), 1);
    EXPECT_EQ(messages().last().caption, QStringLiteral("판매자료 전송 오류"));
    EXPECT_TRUE(messages().last().text.contains(QStringLiteral("판매 불가 품번")));
    state.refresh();
    JournalState restarted(&m_journal);
    QSignalSpy notices(&restarted, &JournalState::refusedNotice);
    restarted.setStore(QStringLiteral("A1001"));
    EXPECT_EQ(notices.count(), 0);
    EXPECT_EQ(messages().texts().size(), 1);
    EXPECT_EQ(restarted.unsentCount(), 0);
    EXPECT_EQ(restarted.refusedCount(), 1);
    // Nothing more to send: a second pass changes nothing.
    EXPECT_EQ(s.sendPending().posted, 0);
    EXPECT_EQ(salesRows(), 2);
}

// The server holds the registration limit for a slip a journal sends late:
// within head office's grace after the closing date it posts, past it the
// server refuses it and it stays in the journal marked refused.
TEST_F(JournalSending, ASlipSentPastTheServersGraceIsRefusedAndKept)
{
    if (!isPostgres())
        GTEST_SKIP() << "the server's registration limit is PostgreSQL's";
    insertRow(QStringLiteral("등록제한"), {"기간"}, {Fixed4::fromInt(7)});
    const QString inGrace = scalar(QStringLiteral("SELECT to_char(current_date - 9, 'YYYYMMDD')"));
    const QString pastGrace = scalar(QStringLiteral("SELECT to_char(current_date - 11, 'YYYYMMDD')"));
    context().WorkDate = inGrace;
    const JournalSlip late = take("MJ241001");
    context().WorkDate = pastGrace;
    const JournalSlip tooLate = take("MJ241001");
    Session sender(storeConfig(QStringLiteral("A1001")));
    SlipSender s(sender, m_journal, QStringLiteral("A1001"));
    const SlipSender::Pass pass = s.sendPending();
    EXPECT_EQ(pass.posted, 1);
    EXPECT_EQ(pass.refused, 1);
    EXPECT_EQ(storedNumber(late.key), QStringLiteral("0001"));
    EXPECT_EQ(load(tooLate.key).state, SlipState::Refused);
    EXPECT_EQ(count(QStringLiteral("영업판매 WHERE 판매일자 = '%1'").arg(pastGrace)), 0);
    // Head office sets a longer grace; the slip waits for no one but is not sent again by itself.
    execSql(QStringLiteral("INSERT INTO 본사설정 (구분, 설정값) VALUES ('판매유예일수', '10')"));
    EXPECT_EQ(s.sendPending().posted, 0);
}

TEST_F(JournalSending, AnInterruptedPostingIsAskedForByKeyAndNotPostedAgain)
{
    const JournalSlip a = take("MJ241001");
    const JournalSlip b = take("MC241002");
    // The program was killed after the server stored slip a, before the journal knew.
    SlipPoster poster(session());
    ASSERT_TRUE(poster.post(a, QStringLiteral("0001"), false).stored());
    QString error;
    ASSERT_TRUE(m_journal.markAttemptEnded(a.key, SlipState::Sending, &error));
    // A second posting of the same slip is refused by the server's key and read back.
    const SlipPoster::Result again = poster.post(a, QStringLiteral("0007"), false);
    EXPECT_EQ(again.outcome, SlipPoster::Outcome::AlreadyStored);
    EXPECT_EQ(again.number, QStringLiteral("0001"));

    Session sender(storeConfig(QStringLiteral("A1001")));
    SlipSender s(sender, m_journal, QStringLiteral("A1001"));
    const SlipSender::Pass pass = s.sendPending();
    EXPECT_EQ(pass.end, SlipSender::End::Done);
    EXPECT_EQ(load(a.key).state, SlipState::Posted);
    EXPECT_EQ(load(a.key).posted, QStringLiteral("0001"));
    EXPECT_EQ(load(b.key).posted, QStringLiteral("0002"));
    EXPECT_EQ(salesRows(), 2);
}

TEST_F(JournalSending, APassCutOffMidwayLeavesTheRestAsTheyWereAndTheNextPassSendsThemOnceInOrder)
{
    if (!isPostgres())
        GTEST_SKIP() << "the server ends the sender's connection (pg_terminate_backend)";
    const JournalSlip a = take("MJ241001");
    const JournalSlip b = take("MC241002");
    const JournalSlip c = take("MJ241001");
    // The server ends the connection at the second slip's insert, while the
    // sender has already claimed the third one ahead.
    execSql(QStringLiteral("CREATE SEQUENCE cut_second"));
    execSql(
        QStringLiteral("CREATE FUNCTION cut_second() RETURNS trigger SECURITY DEFINER AS $$ BEGIN "
                       "IF nextval('cut_second') = 2 THEN PERFORM pg_terminate_backend(pg_backend_pid()); "
                       "END IF; RETURN NULL; END $$ LANGUAGE plpgsql"));
    execSql(QStringLiteral("CREATE TRIGGER cut_second BEFORE INSERT ON 영업판매 FOR EACH STATEMENT "
                           "EXECUTE FUNCTION cut_second()"));
    Session sender(storeConfig(QStringLiteral("A1001")));
    SlipSender s(sender, m_journal, QStringLiteral("A1001"));
    QStringList told;
    const SlipSender::Pass cut =
        s.sendPending([&](const JournalSlip& slip, const SlipPoster::Result&) { told << slip.key; });
    EXPECT_EQ(cut.end, SlipSender::End::Offline);
    EXPECT_EQ(cut.posted, 1);
    EXPECT_EQ(told, QStringList({a.key, b.key}));
    EXPECT_EQ(load(a.key).state, SlipState::Posted);
    // Nothing of the second reached the server; the third was never tried:
    // both unsent, owned by nobody, so the next pass asks nothing first.
    for (const JournalSlip& waiting : {b, c}) {
        const JournalSlip back = load(waiting.key);
        EXPECT_EQ(back.state, SlipState::Unsent) << waiting.key.toStdString();
        EXPECT_EQ(back.ownerPid, 0) << waiting.key.toStdString();
    }
    EXPECT_EQ(salesRows(), 1);

    const SlipSender::Pass again = s.sendPending();
    EXPECT_EQ(again.end, SlipSender::End::Done);
    EXPECT_EQ(again.posted, 2);
    EXPECT_EQ(storedNumber(a.key), QStringLiteral("0001"));
    EXPECT_EQ(storedNumber(b.key), QStringLiteral("0002"));
    EXPECT_EQ(storedNumber(c.key), QStringLiteral("0003"));
    EXPECT_EQ(salesRows(), 3);
    EXPECT_EQ(m_journal.unsentCount(QStringLiteral("A1001")), 0);
}

TEST_F(JournalSending, OneSenderPerJournal)
{
    JournalLock first;
    JournalLock second;
    ASSERT_TRUE(first.tryLock(m_path));
    EXPECT_FALSE(second.tryLock(m_path)) << "a second copy of the program does not send";
    // A slip being posted by another thread of the program is left to it, and so are the later ones.
    const JournalSlip a = take("MJ241001");
    take("MC241002");
    Session sender(storeConfig(QStringLiteral("A1001")));
    SlipSender s(sender, m_journal, QStringLiteral("A1001"));
    {
        const HeldSlipKey held(a.key);
        EXPECT_EQ(s.sendPending().end, SlipSender::End::Blocked);
        EXPECT_EQ(salesRows(), 0);
    }
    first.unlock();
    EXPECT_TRUE(second.tryLock(m_path)) << "the lock is free once its holder lets go";
    EXPECT_EQ(s.sendPending().posted, 2);
}

TEST_F(JournalSending, ARefusalOnF10sOwnAttemptWithdrawsTheSlipAndKeepsItOnScreen)
{
    execSql(isPostgres()
                ? QStringLiteral("ALTER TABLE 영업판매 ADD CONSTRAINT no_jackets CHECK (품번 <> 'MJ241001')")
                : QStringLiteral("CREATE TRIGGER no_jackets BEFORE INSERT ON 영업판매 WHEN NEW.품번 = "
                                 "'MJ241001' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    JournalState state(&m_journal);
    state.setStore(QStringLiteral("A1001"));
    state.setOnline(true);
    TPOS0000MForm form(session(), context(), messages(), services().settings, services().trace);
    form.setJournal(&m_journal, &state, QString());
    form.show();
    auto* input = form.findChild<QLineEdit*>(QStringLiteral("inputBox"));
    QTest::keyClicks(input, QStringLiteral("MJ24100110100"));
    QTest::keyClick(input, Qt::Key_Return);
    QTest::keyClick(input, Qt::Key_F10);
    ASSERT_EQ(messages().texts().size(), 1);
    EXPECT_EQ(messages().last().text, QStringLiteral(" 판매자료 입력중 오류....."));
    EXPECT_EQ(messages().last().caption, QStringLiteral("Net Work Error"));
    EXPECT_EQ(form.slip().lineCount(), 1);
    bool ok = false;
    EXPECT_TRUE(m_journal.all(&ok).isEmpty()) << "as if never taken";
    EXPECT_TRUE(state.online());
    EXPECT_EQ(salesRows(), 0);
}

} // namespace
