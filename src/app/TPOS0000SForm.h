#pragma once

#include <QDialog>

class QLabel;
class QToolButton;
namespace pos::db {
class Messages;
class Session;
} // namespace pos::db

namespace pos::app {

class DateEdit;
class UpperLineEdit;
struct SessionContext;

// The sign-on dialog: the store's id, its password and the processing date.
// On success it sets StoreCode and WorkDate; it also computes ClosingDate
// from the registration-limit period each time it is shown; without a
// readable period nobody signs on, since every date would pass the check.
// Three wrong passwords end the program.
class TPOS0000SForm : public QDialog
{
    Q_OBJECT
public:
    TPOS0000SForm(db::Session& session, SessionContext& context, db::Messages& messages,
                  QWidget* parent = nullptr);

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
    bool checkPassword(const QString& id, const QString& password);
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
    int m_failures = 0;
    bool m_signedOn = false;
    QString m_closingDate;
};

} // namespace pos::app
