#pragma once

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
namespace pos::db {
class Session;
}

namespace pos::app {

class TXStrGrid;
struct AppServices;

// Whether the store has notices it has not acknowledged yet. *ok is false on
// a database error (then *error holds its text).
bool HasUnreadNotices(db::Session& session, const QString& storeCode, bool* ok, QString* error);

// The notices form ("공지사항"): head office's notices to the store, unread
// or acknowledged before, and the acknowledgement of the current one.
class TForm2 : public QDialog
{
    Q_OBJECT
public:
    TForm2(AppServices& services, const QString& storeCode, QWidget* parent = nullptr);

    TXStrGrid* list() const { return m_list; }
    QRadioButton* unreadChoice() const { return m_unread; }
    QRadioButton* previousChoice() const { return m_previous; }
    QLineEdit* titleBox() const { return m_title; }
    QPlainTextEdit* textArea() const { return m_text; }

public slots:
    void loadList();
    void showCurrentNotice();
    void acknowledge();

protected:
    void showEvent(QShowEvent* event) override;

private:
    AppServices& m_services;
    QString m_store;
    QRadioButton* m_unread;
    QRadioButton* m_previous;
    TXStrGrid* m_list;
    QLineEdit* m_title;
    QPushButton* m_acknowledge;
    QPlainTextEdit* m_text;
};

} // namespace pos::app
