#pragma once

#include "ScreenTest.h"

#include "customers/CustomerRegistry.h"
#include "customers/ResidentCipher.h"
#include "customers/TZZ00130AForm.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <ostream>

// Failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// Two stores, a few postcodes (old six-digit and new five-digit) and job codes, and a helper for stored
// customers.
class CustomerTest : public ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        addStore(QStringLiteral("A1001"), QStringLiteral("롯데백화점 본점"));
        addStore(QStringLiteral("A1002"), QStringLiteral("신세계 강남점"));
        for (const auto& [code, city, district, town, remark] : std::initializer_list<
                 std::tuple<const char*, const char*, const char*, const char*, const char*>>{
                 {"100011", "서울특별시", "중구", "남대문로", "남대문로 81"},
                 {"135090", "서울특별시", "강남구", "삼성동", "테헤란로 517"},
                 {"135091", "서울특별시", "강남구", "삼성2동", "봉은사로 524"},
                 {"463400", "경기도", "성남시 분당구", "삼평동", "판교역로 235"},
                 // Five digits since 2015; the six-digit ones are kept for stored addresses.
                 {"06236", "서울특별시", "강남구", "역삼동", "테헤란로 152"}})
            insertRow(QStringLiteral("공통우편번호"), {"우편번호", "대도시도", "시구읍", "동면", "비고"},
                      {code, city, district, town, remark});
        for (const auto& [code, name] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"01", "회사원"}, {"02", "자영업"}, {"05", "주부"}})
            insertRow(QStringLiteral("공통기초코드"), {"구분", "코드", "코드명"}, {"JB", code, name});
    }

    // A stored customer with the columns a test cares about.
    void addCustomer(const QString& code, const QString& name, const QString& store = QStringLiteral("A1001"),
                     const QStringList& columns = {}, const QList<pos::db::SqlValue>& values = {})
    {
        QStringList c = {QStringLiteral("고객코드"), QStringLiteral("성명"), QStringLiteral("주거래처매장")};
        QList<pos::db::SqlValue> v = {code, name, store};
        c << columns;
        v << values;
        // A resident number given here is one kept from before (in clear, as
        // older counters stored it): written past the server's constraint.
        if (c.contains(QStringLiteral("주민등록번호")))
            insertLegacyRow(QStringLiteral("공통고객정보"), c, v);
        else
            insertRow(QStringLiteral("공통고객정보"), c, v);
    }

    // Types text key by key; Hangul arrives as the text of a key event, as
    // an input method commits it.
    static void typeKeys(QWidget* box, const QString& text)
    {
        for (const QChar c : text) {
            if (c.unicode() < 0x80)
                QTest::keyClick(box, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }

    static QString digitsOnly(const QString& text)
    {
        QString d;
        for (const QChar c : text)
            if (c.isDigit())
                d += c;
        return d;
    }

    QString column(const QString& code, const QString& column)
    {
        return scalar(QStringLiteral("SELECT %1 FROM 공통고객정보 WHERE 고객코드 = '%2'").arg(column, code));
    }

    // The tests' resident-number key, or another one.
    static QByteArray residentKey(char seed = 'k')
    {
        QByteArray key(pos::customers::kResidentKeyBytes, '\0');
        for (int i = 0; i < key.size(); ++i)
            key[i] = static_cast<char>(seed + 7 * i);
        return key;
    }
    static QString sealed(const QString& number, const QString& code, char keySeed = 'k')
    {
        return pos::customers::ResidentCipher(residentKey(keySeed)).encrypt(number, code);
    }
    QString storedResidentNumber(const QString& code) { return column(code, QStringLiteral("주민등록번호")); }
    // The customer's resident number as the database holds it, opened with the
    // tests' key. A number stored in clear, or one that does not open for this
    // customer, fails the test.
    QString openedResidentNumber(const QString& code)
    {
        const QString raw = storedResidentNumber(code);
        EXPECT_TRUE(pos::customers::ResidentCipher::isEncrypted(raw))
            << "stored in clear: " << raw.toStdString();
        const std::optional<QString> opened =
            pos::customers::ResidentCipher(residentKey()).decrypt(raw, code);
        EXPECT_TRUE(opened.has_value()) << code.toStdString();
        return opened.value_or(QString());
    }
};

// The registration screen of store A1001, its operator INI naming S0042.
class RegistrationScreenTest : public CustomerTest
{
protected:
    void SetUp() override
    {
        CustomerTest::SetUp();
        m_settings = services().settings;
        m_settings.operatorIniPath = writeFile("PASSWORDMST.INI", "[USERINFOR]\nUSERID=S0042\n");
        useSettings();
    }
    // The screens opened from now on read m_settings as they are now.
    void useSettings()
    {
        m_services = std::make_unique<pos::app::AppServices>(
            pos::app::AppServices{session(), context(), messages(), m_settings, services().trace});
    }

    QString writeFile(const char* name, const QByteArray& content)
    {
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        return path;
    }

    pos::customers::TZZ00130AForm* open()
    {
        m_form.reset(new pos::customers::TZZ00130AForm(*m_services));
        m_form->setAttribute(Qt::WA_DeleteOnClose, false);
        m_form->show();
        QApplication::setActiveWindow(m_form.get());
        return m_form.get();
    }
    template <typename T = QWidget> T* find(const char* name) const
    {
        T* w = m_form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    QTemporaryDir m_dir;
    pos::db::Settings m_settings;
    std::unique_ptr<pos::app::AppServices> m_services;
    std::unique_ptr<pos::customers::TZZ00130AForm> m_form;
};
