#pragma once

#include <QDialog>

class QLabel;
class QToolButton;
namespace pos::db {
class Messages;
class Session;
} // namespace pos::db
namespace pos::journal {
class StoreCopy;
}

namespace pos::app {

class DateEdit;
class UpperLineEdit;
struct SessionContext;

// The sign-on dialog: the store's id, its password and the processing date.
// On success it sets StoreCode and WorkDate; it also computes ClosingDate
// from the registration-limit period each time it is shown; without a
// readable period nobody signs on, since every date would pass the check.
// Three wrong passwords end the program.
//
// With the counter's local copy (setStoreCopy), a successful sign-on keeps
// the store's password hash there. While head office's server cannot be
// reached (setOffline, before the dialog is shown) the store and password
// are checked against that hash instead: the processing date is today's by
// the counter's clock and cannot be changed, ClosingDate comes from the
// copied period, and a store that never signed on at this counter cannot
// sign on. The three-attempts rule holds either way.
class TPOS0000SForm : public QDialog
{
    Q_OBJECT
public:
    TPOS0000SForm(db::Session& session, SessionContext& context, db::Messages& messages,
                  QWidget* parent = nullptr);

    // The counter's local copy; none keeps nothing and signs on online only.
    void setStoreCopy(journal::StoreCopy* copy) { m_copy = copy; }
    // Signs on against the local copy, the server being out of reach.
    void setOffline(bool offline) { m_offline = offline; }
    bool offline() const { return m_offline; }

    bool signedOn() const { return m_signedOn; }
    int failures() const { return m_failures; }
    const QString& closingDate() const { return m_closingDate; }

    UpperLineEdit* idBox() const { return m_id; }
    UpperLineEdit* passwordBox() const { return m_password; }
    DateEdit* dateBox() const { return m_date; }
    QToolButton* okButton() const { return m_ok; }
    QToolButton* cancelButton() const { return m_cancel; }

public slots:
    void ok();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void prepare();
    // The database is up to date and the login may sign on for the store.
    bool checkDatabase(const QString& id);
    // Checks the password on the server; *keptHash is the hash the local copy keeps.
    bool checkPassword(const QString& id, const QString& password, QString* keptHash);
    // Checks the password against the hash of the local copy. *known is false
    // for a store that never signed on at this counter.
    bool checkOfflinePassword(const QString& id, const QString& password, bool* known);
    void prepareOffline();
    void okOffline(const QString& id, const QString& password, const QString& date);
    // A failed attempt: the warning (`why`, or the wrong-password text), or
    // the end after the third.
    void countFailure(const QString& why = QString());
    // Computes ClosingDate from the registration-limit period. False when the
    // period cannot be read (a database error, no row, no value): *error
    // holds the database's message, if any.
    bool readClosingDate(QString* error);

    db::Session& m_session;
    SessionContext& m_context;
    db::Messages& m_messages;
    UpperLineEdit* m_id;
    UpperLineEdit* m_password;
    DateEdit* m_date;
    QToolButton* m_ok;
    QToolButton* m_cancel;
    QLabel* m_build;
    QLabel* m_offlineNote;
    journal::StoreCopy* m_copy = nullptr;
    bool m_offline = false;
    int m_failures = 0;
    bool m_signedOn = false;
    QString m_closingDate;
};

} // namespace pos::app
