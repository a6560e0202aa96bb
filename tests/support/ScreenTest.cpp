/*
 * Builds on the database fixture the bundle of services that a screen is given, and offers helpers
 * that insert the master rows screens read. SetUp() runs the base set-up, then fills the context
 * and settings, and creates the bundle last from all of them. signOnAs() later swaps in another
 * bundle on a different session, with the same context, message recorder, settings and trace. The
 * row helpers write through the fixture's administrative session, so they work whichever store is
 * signed on.
 */
#include "ScreenTest.h"

#include <QFile>

using namespace pos::db;
using namespace pos::app;

void ScreenTest::SetUp()
{
    // Comes first because session() below dereferences the session that the base set-up creates.
    DbTest::SetUp();
    m_context.StoreCode = QStringLiteral("A1001");
    m_context.StoreName = QStringLiteral("롯데백화점 본점");
    m_context.WorkDate = QStringLiteral("20261215");
    m_context.ClosingDate = QStringLiteral("20261208");
    // Pairs of a 1-based start and a length: 9, 2 covers positions 9 to 10, and 11, 3 covers 11 to
    // 13.
    m_context.barcodeLayout = {1, 8, 9, 2, 11, 3};
    m_context.tax = {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1")};
    m_context.SlipNumber = QStringLiteral("0001");
    m_settings.traceFolder = m_traceDir.path();
    m_trace = std::make_unique<StatementTrace>(m_traceDir.path());
    m_services.reset(new AppServices{session(), m_context, m_messages, m_settings, *m_trace});
}

void ScreenTest::signOnAs(const QString& store)
{
    m_context.StoreCode = store;
    // On SQLite, or when the test runs as the database owner, the changed code in the context is
    // the whole sign-on and services() stays the same object.
    if (!isPostgres() || loginStore().isEmpty())
        return;
    Session* s = &session();
    if (store != loginStore()) {
        // One session per store is opened on first use and then reused. Going from A1001 to A1003,
        // back and to A1003 again opens one extra connection, as A1001 uses the fixture's own
        // session.
        std::unique_ptr<Session>& other = m_storeSessions[store];
        if (!other)
            other = openStoreSession(store);
        s = other.get();
    }
    // The old bundle is kept until the fixture ends, because services() hands out a reference that
    // an earlier screen may still hold.
    m_retired.push_back(std::move(m_services));
    m_services.reset(new AppServices{*s, m_context, m_messages, m_settings, *m_trace});
}

QString ScreenTest::traceFile(const QString& name) const
{
    QFile f(m_trace->pathOf(name));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

void ScreenTest::addStore(const QString& code, const QString& name, const QString& rounding,
                          const QString& vatKind)
{
    // Stores and warehouses share this table; the first column tells them apart, M here and C in
    // addWarehouse().
    insertRow(QStringLiteral("공통거래처마스터"),
              {"거래처구분", "거래처코드", "거래처명", "거래처약명", "진행구분", "단수구분", "부가세구분",
               "부가세처리"},
              {"M", code, name, name, "0", rounding, vatKind, "1"});
}

void ScreenTest::addWarehouse(const QString& code, const QString& shortName)
{
    insertRow(QStringLiteral("공통거래처마스터"),
              {"거래처구분", "거래처코드", "거래처명", "거래처약명", "진행구분"},
              {"C", code, shortName, shortName, "0"});
}

void ScreenTest::addProduct(const QString& style, const QString& colour, const QString& size,
                            const QString& sizePos, const QString& brand, const QString& sizeGroup)
{
    // The style's master row is inserted once, but each call adds a detail row. A second colour or
    // size of a style therefore works, and its sizeGroup has no effect after the first call.
    const QString exists =
        scalar(QStringLiteral("SELECT COUNT(*) FROM 영업작지마스터 WHERE 품번 = '%1'").arg(style));
    if (exists == QLatin1String("0"))
        insertRow(QStringLiteral("영업작지마스터"),
                  {"품번", "차수", "품번차수", "품번명", "사이즈구분", "현판매가"},
                  {style, "01", "1", QStringLiteral("상품 ") + style, sizeGroup, Fixed4::fromInt(100000)});
    insertRow(
        QStringLiteral("영업작지디테일"),
        {"품번", "차수", "품번차수", "색상", "품번색상", "사이즈", "실제사이즈", "사이즈위치", "브랜드"},
        {style, "01", "1", colour, colour, size, size, sizePos, brand});
}

void ScreenTest::addPrice(const QString& store, const QString& style, const QString& colour,
                          const QString& kind, const QString& from, const QString& to,
                          const QString& firstPrice, const QString& currentPrice, const QString& discount,
                          const QString& storeRate, const QString& middleRate, const QString& uniformStyle,
                          const QString& uniformColour)
{
    // An empty uniform style or colour falls back, each on its own, to the row's own style or
    // colour, so neither column is left blank.
    insertRow(QStringLiteral("영업제품단가"),
              {"매장코드", "품번", "색상", "판매구분", "가격적용시작일", "가격적용종료일", "매장수수료율",
               "중간수수료율", "할인율", "최초판매단가", "현판매단가", "균일품번", "균일색상"},
              {store, style, colour, kind, from, to, Fixed4::fromText(storeRate),
               Fixed4::fromText(middleRate), Fixed4::fromText(discount), Fixed4::fromText(firstPrice),
               Fixed4::fromText(currentPrice), uniformStyle.isEmpty() ? style : uniformStyle,
               uniformColour.isEmpty() ? colour : uniformColour});
}
