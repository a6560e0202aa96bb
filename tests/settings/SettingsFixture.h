#pragma once

#include "ScreenTest.h"

#include "app/Password.h"

// Store A1001's setting rows as head office sets a store up, with row '11'
// and the password stored as `password` (clear text or a hash).
class SettingsTest : public ScreenTest
{
protected:
    void addSettings(const QString& store, const QString& password)
    {
        const QList<QStringList> rows = {
            {"01", store, "매장코드"},
            {"02", "롯데백화점 본점", "매장명"},
            {"03", "서울 중구", "주소1"},
            {"04", "소공로 81", "주소2"},
            {"05", "02-771-2500", "매장전화"},
            {"06", "김대표", "대표자"},
            {"07", "0108", "제품코드1"},
            {"08", "0902", "제품코드2"},
            {"09", "1103", "제품코드3"},
            {"10", "1", "통신방법"},
            {"11", "1", ""},
            {"PS", password, "PASSWORD"},
        };
        for (const QStringList& r : rows)
            insertRow(QStringLiteral("환경설정"), {"매장코드", "구분", "설정값1", "설정명"},
                      {store, r[0], r[1], r[2]});
    }
    QString setting(const QString& code, const QString& store = QStringLiteral("A1001"))
    {
        return scalar(QStringLiteral("SELECT 설정값1 FROM 환경설정 WHERE 매장코드 = '%1' AND 구분 = '%2'")
                          .arg(store, code));
    }
    QString storedPassword() { return setting(QStringLiteral("PS")); }
    bool passwordIs(const QString& typed)
    {
        bool upgrade = false;
        return pos::app::VerifyPassword(storedPassword(), typed, &upgrade);
    }
};

#include <QApplication>
#include <QPointer>
#include <QTest>

// A screen under test, shown and active so that focus moves as it does for
// the clerk; deleted at the end unless it closed itself.
template <class Form> class OpenForm
{
public:
    explicit OpenForm(pos::app::AppServices& services) : m_form(new Form(services))
    {
        m_form->show();
        QApplication::setActiveWindow(m_form);
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_form));
    }
    ~OpenForm() { delete m_form.data(); }
    OpenForm(const OpenForm&) = delete;
    OpenForm& operator=(const OpenForm&) = delete;
    Form* operator->() const { return m_form.data(); }
    Form* get() const { return m_form.data(); }
    template <class W> W* child(const char* name) const
    {
        W* w = m_form->template findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QWidget* focused() const { return QApplication::focusWidget(); }

private:
    QPointer<Form> m_form;
};

// Types text as the keyboard does; Hangul arrives as committed characters.
inline void Type(QWidget* box, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClicks(box, QString(c));
        else
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Types into a box and presses Enter, as the clerk does.
inline void TypeEnter(QWidget* box, const QString& text)
{
    box->setFocus();
    Type(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}
