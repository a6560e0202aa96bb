#pragma once

// A counter as the program runs it, for the journal's tests: settings that
// name the database and a journal file of its own, CounterProgram built from
// them, the clerk signing on through the dialog, slips made by item entry's
// own statements.
#include "Program.h"
#include "RecordingMessages.h"

#include "app/TPOS0000SForm.h"
#include "app/Widgets.h"
#include "db/Session.h"
#include "db/Settings.h"
#include "db/Statement.h"
#include "journal/JournalState.h"
#include "journal/SaleJournal.h"
#include "journal/SenderThread.h"
#include "sales/JournalPosting.h"
#include "sales/SalesData.h"
#include "sales/TPOS0000MForm.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

class Counter
{
public:
    Counter(const pos::db::DbConfig& server, const QString& journalPath)
    {
        m_settings.db = server;
        m_settings.db.createIfMissing = false;
        m_settings.traceFolder = m_dir.path();
        m_settings.journalPath = journalPath;
        m_program = std::make_unique<pos::CounterProgram>(m_settings, m_messages);
    }

    // Signs on through the dialog, as the clerk does; the sender then runs
    // with short waits.
    bool signOn(const QString& store, const QString& password)
    {
        QTimer::singleShot(0, [store, password] {
            auto* dialog = qobject_cast<pos::app::TPOS0000SForm*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            QTest::keyClicks(dialog->idBox(), store);
            QTest::keyClicks(dialog->passwordBox(), password);
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        });
        const bool ok = m_program->start();
        if (ok && m_program->sender())
            m_program->sender()->setWaits(100, 400, 300);
        m_number = m_program->context().SlipNumber;
        return ok;
    }

    // A slip of `lines` jackets as item entry builds it, read on the program's session.
    pos::sales::SaleSlip slip(int lines = 2)
    {
        pos::sales::ItemLookup lookup(m_program->session(), m_trace);
        pos::sales::SaleSlip s;
        for (int i = 0; i < lines; ++i) {
            bool ok = false;
            const auto d =
                lookup.detail(QStringLiteral("MJ241001"), QStringLiteral("10"), QStringLiteral("100"), &ok);
            EXPECT_TRUE(ok && d.found) << lookup.lastError().toStdString();
            const auto prices = lookup.prices(m_program->context().StoreCode, QStringLiteral("MJ241001"),
                                              QStringLiteral("10"), m_program->context().WorkDate, &ok);
            EXPECT_TRUE(s.addLine(QStringLiteral("100"), d.sizePosition, d.brand, prices));
        }
        return s;
    }

    // F10 through the program's own journal path; the number shown moves on.
    pos::sales::JournalPosting::Result f10(const pos::sales::SaleSlip& slip)
    {
        pos::sales::JournalPosting* jp = m_program->salesScreen().journalPosting();
        EXPECT_NE(jp, nullptr);
        const auto r = jp->post(slip, QString(), &m_number);
        m_keys << jp->lastKey();
        m_shown << m_number;
        return r;
    }

    pos::CounterProgram& program() { return *m_program; }
    pos::journal::SaleJournal& journal() { return *m_program->saleJournal(); }
    RecordingMessages& messages() { return m_messages; }
    const QString& number() const { return m_number; }
    const QStringList& keys() const { return m_keys; }
    const QStringList& shown() const { return m_shown; }
    int unsent() { return journal().unsentCount(m_program->context().StoreCode); }

private:
    QTemporaryDir m_dir;
    pos::db::Settings m_settings;
    pos::db::StatementTrace m_trace{QString()};
    RecordingMessages m_messages;
    std::unique_ptr<pos::CounterProgram> m_program;
    QString m_number;
    QStringList m_keys;
    QStringList m_shown;
};

// Waits (the event loop running) until `done` holds, up to `ms`.
template <typename F> bool WaitUntil(F done, int ms = 60000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QTest::qWait(50);
    }
    return true;
}

inline QString No4(int n)
{
    return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}
