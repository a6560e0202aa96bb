#pragma once

// The counter program started as main() starts it, once on head office's
// server and again while the server cannot be reached, sharing one data
// folder (journal and local copy) as one counter does from day to day.
#include "Program.h"

#include "RecordingMessages.h"
#include "TestDatabase.h"
#include "UnreachableServer.h"

#include "app/TPOS0000SForm.h"
#include "app/Widgets.h"
#include "db/DemoData.h"
#include "db/Settings.h"
#include "journal/StoreCopyRefresher.h"
#include "sales/TPOS0000MForm.h"

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

class OfflineProgramTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ASSERT_TRUE(m_data.isValid());
        QString error;
        ASSERT_TRUE(pos::db::FillDemoData(adminSession(), QDate::currentDate(), &error))
            << error.toStdString();
        m_settings.db = storeConfig(QStringLiteral("A1002"));
        m_settings.db.createIfMissing = false;
        m_settings.traceFolder = m_data.filePath(QStringLiteral("trace"));
        m_settings.journalPath = m_data.filePath(QStringLiteral("pos-counter/journal.db"));
    }

    void TearDown() override
    {
        // A program ended by its exit button closes every window once the
        // event loop runs: that happens here, not in the next test.
        QApplication::processEvents();
        DbTest::TearDown();
    }

    // Answers the sign-on dialog as soon as it is shown modally; each pair is
    // one attempt (a warning box in between is recorded, not shown).
    // With `byEnter` the clerk presses Enter from box to box instead of
    // clicking OK.
    static void signOnWhenAsked(const QList<std::pair<QString, QString>>& attempts, bool byEnter = false)
    {
        QTimer::singleShot(0, [attempts, byEnter] {
            auto* dialog = qobject_cast<pos::app::TPOS0000SForm*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            for (const auto& [store, password] : attempts) {
                if (!dialog->isVisible())
                    return;
                dialog->idBox()->clear();
                dialog->passwordBox()->clear();
                QTest::keyClicks(dialog->idBox(), store);
                if (byEnter)
                    QTest::keyClick(dialog->idBox(), Qt::Key_Return);
                QTest::keyClicks(dialog->passwordBox(), password);
                if (byEnter) {
                    QTest::keyClick(dialog->passwordBox(), Qt::Key_Return);
                    QTest::keyClick(dialog->dateBox(), Qt::Key_Return);
                } else {
                    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
                }
            }
        });
    }

    // A program that signs on to the server as A1002 and waits until its
    // copy was filled; ended again before the test goes on.
    void signOnOnceOnline()
    {
        pos::CounterProgram program(m_settings, m_messages);
        signOnWhenAsked({{QStringLiteral("A1002"), QStringLiteral("2222")}});
        ASSERT_TRUE(program.start()) << m_messages.texts().join(QLatin1Char('|')).toStdString();
        ASSERT_NE(program.copyRefresher(), nullptr);
        QSignalSpy filled(program.copyRefresher(), &pos::journal::StoreCopyRefresher::refreshed);
        if (program.copyRefresher()->refreshes() == 0) {
            ASSERT_TRUE(filled.wait(30000));
        }
        ASSERT_EQ(program.copyRefresher()->failures(), 0)
            << program.copyRefresher()->lastError().toStdString();
        m_messages.clear();
    }

    // The same counter's settings with head office's server out of reach.
    pos::db::Settings unreachable() const
    {
        pos::db::Settings s = m_settings;
        s.db = UnreachableServer(QStringLiteral("store_a1002"));
        return s;
    }

    static void scan(pos::sales::TPOS0000MForm& form, const QString& code)
    {
        auto* input = form.findChild<QLineEdit*>(QStringLiteral("inputBox"));
        QTest::keyClicks(input, code);
        QTest::keyClick(input, Qt::Key_Return);
    }
    static QString label(QWidget& form, const char* name)
    {
        auto* l = form.findChild<QLabel*>(QString::fromLatin1(name));
        return l ? l->text() : QStringLiteral("(no label %1)").arg(QString::fromLatin1(name));
    }
    static QString today() { return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); }
    QString boxes() const { return m_messages.texts().join(QLatin1Char('|')); }

    QTemporaryDir m_data;
    pos::db::Settings m_settings;
    RecordingMessages m_messages;
};
