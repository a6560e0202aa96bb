// The books as the clerks and head office see them: two counters of the demo
// started as main() starts them (A1001 and A1002, on PostgreSQL each under
// its store's own login) drive the real screens through a sale, a refund, a
// transfer out, its receipt and the receipt cancelled, a return request that
// head office books, an arrival head office books and a count head office
// confirms. After each step the stock status, the product ledger, the daily
// receipts and issues, the stock by store and the purchases per customer
// show exactly that movement, and the stock status and its ledger agree.
#include "Program.h"

#include "RecordingMessages.h"
#include "TestDatabase.h"

#include "app/TPOS0000SForm.h"
#include "app/TPOS1000MForm.h"
#include "app/TXStrGrid.h"
#include "app/Widgets.h"
#include "db/Books.h"
#include "db/DemoData.h"
#include "db/Settings.h"
#include "db/Statement.h"
#include "reports/ReportRegistry.h"
#include "reports/SheetModel.h"
#include "reports/StockStatus.h"
#include "sales/TPOS0000MForm.h"
#include "stock/TPOS1030MForm.h"
#include "stock/TPOS1040MForm.h"
#include "stock/TPOS1050MForm.h"
#include "stock/TPOS1060MForm.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace pos::db;
using namespace pos::app;
using namespace pos::reports;

namespace {

// The slacks, grey, size 82 (size position 03 of its size group).
const QString kScan = QStringLiteral("MP24120130082");
const QString kStyle = QStringLiteral("MP241201");
// Style, colour and size joined with dashes, the form in which column 1 of the stock status names
// a variant. The scan code is the same three parts run together, MP241201 + 30 + 082, so these
// constants have to change together.
const QString kVariant = QStringLiteral("MP241201-30-082");
const qint64 kPrice = 129000;

// What the reports show of the slacks at a store, and of the store as a whole.
struct Figures
{
    // Stock status (POS2040R): arrivals, returns, sales, adjustments, stock, other stores' stock.
    qint64 in = 0, out = 0, sold = 0, adjusted = 0, stock = 0, others = 0;
    // Its ledger (POS2041R): the column sums and the running stock.
    qint64 ledgerIn = 0, ledgerOut = 0, ledgerSold = 0, ledgerAdjusted = 0, ledgerStock = 0;
    // Daily receipts and issues (POS2050R), the whole store: the stock, today's sales.
    qint64 storeStock = 0, soldToday = 0;
    // Purchases per customer (POS2060R) of A1001-0001 today: records, quantity, amount.
    qint64 purchases = 0, purchased = 0, spent = 0;
    // Equality covers every field, which makes each step strict: a figure that moves without being
    // named in the step's change fails the comparison just as a named one that stays put does.
    bool operator==(const Figures&) const = default;
};

// Used when a comparison of Figures fails, so that the log shows labelled numbers. It has to stay
// in the namespace of Figures, or argument-dependent lookup no longer finds it.
std::ostream& operator<<(std::ostream& os, const Figures& f)
{
    return os << "status " << f.in << '/' << f.out << '/' << f.sold << '/' << f.adjusted << " stock "
              << f.stock << " others " << f.others << "; ledger " << f.ledgerIn << '/' << f.ledgerOut << '/'
              << f.ledgerSold << '/' << f.ledgerAdjusted << " stock " << f.ledgerStock << "; store stock "
              << f.storeStock << " sold today " << f.soldToday << "; purchases " << f.purchases << '/'
              << f.purchased << '/' << f.spent;
}

// Sheet cells come back as double, the expectations are whole pieces and amounts. The cast alone
// cuts toward zero, so half a unit is added away from zero first: 2.9999 becomes 3.4999 and then
// 3, and -1.0 becomes -1.5 and then -1.
qint64 whole(double v)
{
    return static_cast<qint64>(v < 0 ? v - 0.5 : v + 0.5);
}

// One running counter: its settings, its recorded messages and its program, driven through the
// widgets. Two of them live in the same process, so a window found through QApplication may belong
// to the other counter; open() tells them apart by comparing the window lists before and after.
class Counter
{
public:
    // The settings are complete before the program is made from them. Both counters are given the
    // same folder, so their names must differ: "a" makes the journal a.db and "b" makes it b.db.
    Counter(const DbConfig& db, const QString& dir, const QString& name)
    {
        m_settings.db = db;
        m_settings.db.createIfMissing = false;
        m_settings.traceFolder = dir;
        m_settings.journalPath = dir + QLatin1Char('/') + name + QStringLiteral(".db");
        m_program = std::make_unique<pos::CounterProgram>(m_settings, m_messages);
    }
    bool signOn(const QString& store, const QString& password)
    {
        // start() shows the sign-on dialog modally and does not return until it is closed, so the
        // answer is queued beforehand and runs inside the dialog's own event loop. Queued after
        // start() it would come too late. If no such dialog is up, the answer does nothing and the
        // result of start() tells the caller.
        QTimer::singleShot(0, [store, password] {
            auto* dialog = qobject_cast<TPOS0000SForm*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            QTest::keyClicks(dialog->idBox(), store);
            QTest::keyClicks(dialog->passwordBox(), password);
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        });
        return m_program->start();
    }
    pos::sales::TPOS0000MForm& sales() { return m_program->salesScreen(); }
    Session& session() { return m_program->session(); }
    const QString& store() const { return m_program->context().StoreCode; }
    const QString& today() const { return m_program->context().WorkDate; }
    RecordingMessages& messages() { return m_messages; }

    // The clerk scans into the sales screen's input box.
    void scan(const QString& code)
    {
        auto* input = sales().findChild<QLineEdit*>(QStringLiteral("inputBox"));
        QTest::keyClicks(input, code);
        QTest::keyClick(input, Qt::Key_Return);
    }
    void key(Qt::Key k) { QTest::keyClick(sales().findChild<QLineEdit*>(QStringLiteral("inputBox")), k); }

    // "메뉴[F11]", then the item of that caption: the screen it opens.
    template <class Form> Form* open(const QString& caption)
    {
        // The menu is opened once and kept for later calls. Only a menu window that was not there
        // before the click is taken, so the other counter's menu is never picked up by mistake.
        if (!m_menu) {
            const QList<QWidget*> before = QApplication::topLevelWidgets();
            QTest::mouseClick(sales().findChild<QPushButton*>(QStringLiteral("menuButton")), Qt::LeftButton);
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* m = qobject_cast<TPOS1000MForm*>(w); m && m->isVisible() && !before.contains(w))
                    m_menu = m;
        }
        if (!m_menu)
            return nullptr;
        // Listed again now that the menu exists, so that the menu itself does not count as a new
        // window when the opened screen is looked for.
        const QList<QWidget*> before = QApplication::topLevelWidgets();
        for (QAction* title : m_menu->menuBar()->actions())
            for (QAction* item : title->menu()->actions())
                if (item->text() == caption)
                    item->trigger();
        QApplication::processEvents();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<Form*>(w); f && !before.contains(w)) {
                // The tests move the focus between input boxes, and Qt gives a widget the keyboard
                // focus only in the active window.
                QApplication::setActiveWindow(f);
                return f;
            }
        return nullptr;
    }
    // The work menu closed: the sales screen is shown again.
    void closeMenu()
    {
        if (m_menu)
            m_menu->close();
        m_menu = nullptr;
        QApplication::processEvents();
    }

    // The report of `id` for the store today, as its screen builds it.
    SheetModel report(const char* id, QHash<QString, QString> options = {}, const QString& date = {})
    {
        // The failures here are recorded with EXPECT because ASSERT cannot be used in a function
        // that returns a value. An unknown report gives back an empty sheet, which the callers
        // read as zeros.
        SheetModel sheet;
        const ReportEntry* entry = FindReport(QString::fromLatin1(id));
        EXPECT_NE(entry, nullptr) << id;
        if (!entry)
            return sheet;
        std::unique_ptr<ReportBuilder> builder = entry->make();
        builder->setupTemplate(sheet);
        ReportParams params;
        params.storeCode = store();
        // An empty date stands for the store's work date. A report over a period gets its range as
        // one text, such as 20260101~20260131, and that is passed on unchanged.
        params.date = date.isEmpty() ? today() : date;
        params.options = std::move(options);
        const ReportOutcome r = builder->build(session(), params, sheet);
        EXPECT_NE(r.status, ReportOutcome::Status::Failed) << id << ": " << r.error.toStdString();
        return sheet;
    }

    // Reads the four reports anew on each call and picks the rows by the text in column 1, so
    // heading rows and other variants drop out. A row that is not found leaves its fields at 0; a
    // report without the slacks therefore looks like one showing zero.
    Figures figures()
    {
        Figures f;
        const SheetModel status = report("POS2040R", {{QStringLiteral("품번"), kStyle}});
        for (int r = 1; r <= status.maxRow(); ++r)
            if (status.text(r, 1) == kVariant) {
                f.in = whole(status.number(r, 2));
                f.out = whole(status.number(r, 3));
                f.sold = whole(status.number(r, 4));
                f.adjusted = whole(status.number(r, 5));
                f.stock = whole(status.number(r, 6));
                f.others = whole(status.number(r, 7));
            }
        // The ledger is for one variant, so colour, size and size position are given besides the
        // style. The position 03 has to belong to the size 082.
        const SheetModel ledger = report("POS2041R", {{QStringLiteral("품번"), kStyle},
                                                      {QStringLiteral("색상"), QStringLiteral("30")},
                                                      {QStringLiteral("사이즈"), QStringLiteral("082")},
                                                      {QStringLiteral("사이즈위치"), QStringLiteral("03")}});
        // The sums are taken from the last row, and only if it is the total row. A sheet that ends
        // otherwise leaves the ledger fields at 0, which the comparison with the stock status
        // brings to light as soon as the status shows anything.
        if (const int total = ledger.maxRow(); total > 0 && ledger.text(total, 1) == QStringLiteral("총계")) {
            f.ledgerIn = whole(ledger.number(total, 3));
            f.ledgerOut = whole(ledger.number(total, 4));
            f.ledgerSold = whole(ledger.number(total, 5));
            f.ledgerAdjusted = whole(ledger.number(total, 6));
            f.ledgerStock = whole(ledger.number(total, 7));
        }
        const SheetModel flow = report("POS2050R");
        for (int r = 1; r <= flow.maxRow(); ++r) {
            // Two rows are wanted from this sheet: today's for the quantity sold and the total row
            // for the stock of the whole store. They carry different texts in column 1, so each is
            // tested for on its own.
            if (flow.text(r, 1) == today())
                f.soldToday = whole(flow.number(r, 6));
            if (flow.text(r, 1) == QStringLiteral("총계"))
                f.storeStock = whole(flow.number(r, 10));
        }
        // A period of one day, so that the customer's earlier purchases stay out of the figures.
        const SheetModel buyers = report("POS2060R", {}, today() + QLatin1Char('~') + today());
        for (int r = 1; r <= buyers.maxRow(); ++r)
            if (buyers.text(r, 1) == QStringLiteral("A1001-0001")) {
                f.purchases = whole(buyers.number(r, 4));
                f.purchased = whole(buyers.number(r, 5));
                f.spent = whole(buyers.number(r, 6));
            }
        return f;
    }
    // Stock by store (POS2090R): the slacks at another store, in its size column.
    qint64 stockAt(const QString& storeName)
    {
        // The first ten characters of the scan code are style and colour, MP24120130. The sizes
        // follow three leading columns, so size position 03 is in column 3 + 3 = 6. A store
        // without a row counts as 0.
        const SheetModel sheet = report("POS2090R", {{QStringLiteral("품번"), kScan.left(10)}});
        for (int r = 1; r <= sheet.maxRow(); ++r)
            if (sheet.text(r, 1) == storeName)
                return whole(sheet.number(r, 3 + 3));
        return 0;
    }

private:
    QTemporaryDir m_dir;
    Settings m_settings;
    RecordingMessages m_messages;
    // Declared after the settings and the message recorder, and so destroyed before them; the
    // program was constructed with both.
    std::unique_ptr<pos::CounterProgram> m_program;
    // Not owned: a pointer to the program's window, kept between calls of open().
    TPOS1000MForm* m_menu = nullptr;
};

// Holds the two counters and the figures last seen at each. A step acts on the screens or the
// tables, then calls expectMoved(), which compares against those figures and makes the new ones
// the base of the next step.
class BooksOnScreens : public DbTest
{
protected:
    QString loginStore() const override { return QStringLiteral("A1001"); }
    void SetUp() override
    {
        DbTest::SetUp();
        // A fatal failure in the base class only leaves the base's SetUp(), so it is asked for
        // here before the database is used.
        if (HasFatalFailure())
            return;
        QString error;
        ASSERT_TRUE(FillDemoData(adminSession(), QDate::currentDate(), &error)) << error.toStdString();
        ASSERT_TRUE(BooksEnabled(adminSession()));
        // A1001's notices read before: its sign-on goes straight to the sales screen.
        execSql(QStringLiteral("UPDATE 공지사항확인 SET 확인일자 = '20260101' WHERE 확인일자 IS NULL"));
        m_a = std::make_unique<Counter>(storeConfig(QStringLiteral("A1001")), m_dir.path(),
                                        QStringLiteral("a"));
        m_b = std::make_unique<Counter>(storeConfig(QStringLiteral("A1002")), m_dir.path(),
                                        QStringLiteral("b"));
        ASSERT_TRUE(m_a->signOn(QStringLiteral("A1001"), QStringLiteral("1111")))
            << m_a->messages().texts().join('|').toStdString();
        ASSERT_TRUE(m_b->signOn(QStringLiteral("A1002"), QStringLiteral("2222")))
            << m_b->messages().texts().join('|').toStdString();
        // Rows booked by the test for either store carry the one date m_today, so the two programs
        // have to agree on the work date.
        ASSERT_EQ(m_a->today(), m_b->today());
        m_today = m_a->today();
    }

    // Both stores' figures moved by exactly the given changes, and each
    // store's stock status agrees with its ledger.
    void expectMoved(const char* step, const std::function<void(Figures&)>& a,
                     const std::function<void(Figures&)>& b, qint64 aAtB = 0, qint64 bAtA = 0)
    {
        SCOPED_TRACE(step);
        // The expectation is the last reading with the step's changes applied to a copy. With
        // stock 10 and a change of -2 the next reading must be 8, and a field the change leaves
        // out must read as before.
        Figures wantA = m_lastA, wantB = m_lastB;
        a(wantA);
        b(wantB);
        const Figures gotA = m_a->figures();
        const Figures gotB = m_b->figures();
        EXPECT_EQ(gotA, wantA);
        EXPECT_EQ(gotB, wantB);
        // A check within each store, independent of the step: stock status and ledger reach the
        // same five numbers by different reports, so an error made in only one of them shows even
        // where the movement looks right.
        for (const Figures& f : {gotA, gotB}) {
            EXPECT_EQ(f.ledgerStock, f.stock) << "the ledger's running stock is the status's";
            EXPECT_EQ(f.ledgerIn, f.in);
            EXPECT_EQ(f.ledgerOut, f.out);
            EXPECT_EQ(f.ledgerSold, f.sold);
            EXPECT_EQ(f.ledgerAdjusted, f.adjusted);
        }
        // Each store's stock as the other store's stock by store shows it.
        EXPECT_EQ(m_b->stockAt(QStringLiteral("롯데본점")), m_lastAatB + aAtB);
        EXPECT_EQ(m_a->stockAt(QStringLiteral("신세계강남")), m_lastBatA + bAtA);
        // The readings become the new base rather than the expectations, so one wrong figure is
        // reported at its own step and not again at each later one. The two numbers seen from the
        // other store go on by the expected change.
        m_lastA = gotA;
        m_lastB = gotB;
        m_lastAatB += aAtB;
        m_lastBatA += bAtA;
    }
    // Takes the starting point and has to run before the first expectMoved(). The demo data
    // already contains movements, so a comparison from zero would fail.
    void remember()
    {
        m_lastA = m_a->figures();
        m_lastB = m_b->figures();
        m_lastAatB = m_b->stockAt(QStringLiteral("롯데본점"));
        m_lastBatA = m_a->stockAt(QStringLiteral("신세계강남"));
    }
    // Head office books a line of 영업출고반품 for A1001 today.
    void headOfficeBooks(const char* work, const char* number, int qty)
    {
        // Written straight into the table because head office does not work on the counter's
        // screens. Work "0" is an arrival and "1" a return, with the quantity positive in both.
        // The amount is the supply price times the quantity: for three, 84000 * 3 = 252000.
        insertRow(QStringLiteral("영업출고반품"),
                  {"출고일자", "매장코드", "출고번호", "출고연번", "작업구분", "재매입구분", "품번", "색상",
                   "사이즈위치", "사이즈", "출고수량", "현판매단가", "매장수수료율", "공급단가", "공급금액"},
                  {m_today, "A1001", number, "0001", work, "0", kStyle, "30", "03", "082", qty,
                   Fixed4::fromInt(kPrice), Fixed4::fromInt(28), Fixed4::fromInt(84000),
                   Fixed4::fromInt(84000 * qty)});
    }

    // Declared before the counters, so the folder with their journals is removed only after both
    // programs are gone.
    QTemporaryDir m_dir;
    std::unique_ptr<Counter> m_a, m_b;
    QString m_today;
    Figures m_lastA, m_lastB;
    qint64 m_lastAatB = 0, m_lastBatA = 0;
};

// One chain of steps, each resting on the stock the one before left behind, so they cannot be
// reordered or dropped singly. From a starting stock S, A1001 goes to S-2 by the sale, S-1 by the
// refund, S-2 by the transfer, S-3 by the return, S by the arrival and S-1 by the count.
TEST_F(BooksOnScreens, EveryDocumentMovesTheReportsThatReadTheBooks)
{
    remember();
    ASSERT_GT(m_lastA.stock, 0) << m_lastA;
    const auto none = [](Figures&) {};

    // A sale of two to a customer, on the sales screen.
    auto* name = m_a->sales().findChild<QLineEdit*>(QStringLiteral("customerName"));
    name->setText(QStringLiteral("김민준")); // typed with the Korean input method
    QTest::keyClick(name, Qt::Key_Return);
    // The purchases are read for exactly this customer number, so the lookup by name must have
    // found it before anything is sold.
    ASSERT_EQ(m_a->sales().findChild<QLineEdit*>(QStringLiteral("customerNo"))->text(),
              QStringLiteral("A1001-0001"));
    // Two scans of the same code make two sale lines of one piece each, and F10 posts them. The
    // customer's purchases count lines, not slips, hence +2 records as well as +2 pieces, and 2 *
    // 129000 = 258000 spent.
    m_a->scan(kScan);
    m_a->scan(kScan);
    m_a->key(Qt::Key_F10);
    ASSERT_TRUE(m_a->messages().empty()) << m_a->messages().texts().join('|').toStdString();
    expectMoved(
        "sale",
        [](Figures& f) {
            f.sold += 2, f.stock -= 2, f.ledgerSold += 2, f.ledgerStock -= 2, f.storeStock -= 2,
                f.soldToday += 2;
            f.purchases += 2, f.purchased += 2, f.spent += 2 * kPrice;
        },
        [](Figures& f) { f.others -= 2; }, -2);

    // A refund of one.
    m_a->scan(kScan);
    // F2 turns the scanned line into a refund before F10 posts it. No customer is entered this
    // time, so the purchases per customer are expected to stay as they are.
    m_a->key(Qt::Key_F2);
    m_a->key(Qt::Key_F10);
    ASSERT_TRUE(m_a->messages().empty()) << m_a->messages().texts().join('|').toStdString();
    expectMoved(
        "refund",
        [](Figures& f) {
            f.sold -= 1, f.stock += 1, f.ledgerSold -= 1, f.ledgerStock += 1, f.storeStock += 1,
                f.soldToday -= 1;
        },
        [](Figures& f) { f.others += 1; }, 1);

    // A transfer of one to A1002.
    auto* out = m_a->open<pos::stock::TPOS1040MForm>(QStringLiteral("R  /  T  반  출"));
    ASSERT_NE(out, nullptr);
    auto* receiver = out->findChild<QComboBox*>(QStringLiteral("receiver"));
    // The entries begin with the store code and go on with more text, so the receiver is found by
    // its beginning.
    receiver->setCurrentIndex(receiver->findText(QStringLiteral("A1002"), Qt::MatchStartsWith));
    out->findChild<QLineEdit*>(QStringLiteral("slipNumber"))->setFocus();
    auto* barcode = out->findChild<QLineEdit*>(QStringLiteral("barcode"));
    barcode->setFocus();
    QTest::keyClicks(barcode, kScan);
    QTest::keyClick(barcode, Qt::Key_Return);
    QTest::mouseClick(out->findChild<QPushButton*>(QStringLiteral("saveButton")), Qt::LeftButton);
    ASSERT_TRUE(m_a->messages().empty()) << m_a->messages().texts().join('|').toStdString();
    out->close();
    // The piece has left A1001 but is not in A1002's stock yet: A1002 sees the other stores' stock
    // fall by one while its own arrivals and stock do not move until the receipt.
    expectMoved(
        "transfer out",
        [](Figures& f) { f.out += 1, f.stock -= 1, f.ledgerOut += 1, f.ledgerStock -= 1, f.storeStock -= 1; },
        [](Figures& f) { f.others -= 1; }, -1);

    // A1002 receives it, then cancels the receipt.
    auto* in = m_b->open<pos::stock::TPOS1050MForm>(QStringLiteral("R  /  T  반  입"));
    ASSERT_NE(in, nullptr);
    auto* month = in->findChild<DateEdit*>(QStringLiteral("monthDate"));
    month->setFocus();
    QTest::keyClick(month, Qt::Key_Return);
    auto* slips = in->findChild<TXStrGrid*>(QStringLiteral("slips"));
    ASSERT_EQ(in->slips().size(), 1);
    // visualRect() answers in coordinates of the viewport, so the clicks have to go to the
    // viewport and not to the grid around it. The double click opens the slip's lines.
    const QRect row = slips->visualRect(slips->model()->index(0, 0));
    QTest::mouseClick(slips->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(slips->viewport(), Qt::LeftButton, {}, row.center());
    ASSERT_EQ(in->openLines().size(), 1);
    QTest::mouseClick(in->findChild<QPushButton*>(QStringLiteral("registerButton")), Qt::LeftButton);
    ASSERT_TRUE(m_b->messages().empty()) << m_b->messages().texts().join('|').toStdString();
    expectMoved(
        "receipt", [](Figures& f) { f.others += 1; },
        [](Figures& f) { f.in += 1, f.stock += 1, f.ledgerIn += 1, f.ledgerStock += 1, f.storeStock += 1; },
        0, 1);

    QTest::mouseClick(in->findChild<QRadioButton*>(QStringLiteral("modeReceived")), Qt::LeftButton);
    ASSERT_EQ(in->slips().size(), 1);
    slips->setCurrent(1, 1);
    // The yes is laid ready before the click, because the question is asked while the click is
    // being handled.
    m_b->messages().answer(true);
    QTest::mouseClick(in->findChild<QPushButton*>(QStringLiteral("deleteButton")), Qt::LeftButton);
    in->close();
    // The exact reverse of the receipt. A1001's side of the transfer stands, so the piece is again
    // in neither store's stock.
    expectMoved(
        "receipt cancelled", [](Figures& f) { f.others -= 1; },
        [](Figures& f) { f.in -= 1, f.stock -= 1, f.ledgerIn -= 1, f.ledgerStock -= 1, f.storeStock -= 1; },
        0, -1);

    // A return request: nothing moves until head office books it.
    auto* returns = m_a->open<pos::stock::TPOS1030MForm>(QStringLiteral("반  품  등  록"));
    ASSERT_NE(returns, nullptr);
    returns->findChild<QLineEdit*>(QStringLiteral("slipNumber"))->setFocus();
    barcode = returns->findChild<QLineEdit*>(QStringLiteral("barcode"));
    barcode->setFocus();
    QTest::keyClicks(barcode, kScan);
    QTest::keyClick(barcode, Qt::Key_Return);
    QTest::mouseClick(returns->findChild<QPushButton*>(QStringLiteral("saveButton")), Qt::LeftButton);
    ASSERT_TRUE(m_a->messages().empty()) << m_a->messages().texts().join('|').toStdString();
    returns->close();
    expectMoved("return requested", none, none);
    // Head office's side takes two writes: the request is marked as carried out here, and the line
    // booked next is the movement. The reports must count the return once, not for each of the
    // two. The one arg() fills both places marked %1.
    execSql(QStringLiteral(
                "UPDATE 영업출고지시 SET 지시구분 = '1', 출고수량 = 1, 출고일자 = '%1' WHERE 매장코드 = "
                "'A1001' AND 지시일자 = '%1'")
                .arg(m_today));
    headOfficeBooks("1", "0091", 1);
    expectMoved(
        "return booked",
        [](Figures& f) { f.out += 1, f.stock -= 1, f.ledgerOut += 1, f.ledgerStock -= 1, f.storeStock -= 1; },
        [](Figures& f) { f.others -= 1; }, -1);

    // An arrival of three.
    headOfficeBooks("0", "0092", 3);
    expectMoved(
        "arrival booked",
        [](Figures& f) { f.in += 3, f.stock += 3, f.ledgerIn += 3, f.ledgerStock += 3, f.storeStock += 3; },
        [](Figures& f) { f.others += 3; }, 3);

    // A count one short of the books, confirmed by head office.
    const qint64 counted = m_lastA.stock - 1;
    ASSERT_GT(counted, 0);
    auto* count = m_a->open<pos::stock::TPOS1060MForm>(QStringLiteral("재  고  실  사"));
    ASSERT_NE(count, nullptr);
    auto* number = count->findChild<QLineEdit*>(QStringLiteral("countNumber"));
    number->setFocus(Qt::TabFocusReason);
    QTest::keyClick(number, Qt::Key_Return);
    barcode = count->findChild<QLineEdit*>(QStringLiteral("barcode"));
    for (qint64 i = 0; i < counted; ++i) {
        QTest::keyClicks(barcode, kScan);
        QTest::keyClick(barcode, Qt::Key_Return);
    }
    QTest::mouseClick(count->findChild<QPushButton*>(QStringLiteral("saveButton")), Qt::LeftButton);
    ASSERT_TRUE(m_a->messages().empty()) << m_a->messages().texts().join('|').toStdString();
    count->close();
    expectMoved("count entered", none, none);
    execSql(QStringLiteral(
                "UPDATE 영업재고실사일계 SET 확정여부 = '1' WHERE 거래처코드 = 'A1001' AND 실사일자 = '%1'")
                .arg(m_today));
    // Makes sure the scans arrived in the table as the intended quantity, before the adjustment of
    // one is written by hand on the strength of it.
    ASSERT_EQ(scalar(QStringLiteral(
                         "SELECT SUM(실사수량) FROM 영업재고실사일계 WHERE 거래처코드 = 'A1001' AND 실사일자 "
                         "= '%1'")
                         .arg(m_today))
                  .toDouble(),
              counted);
    // The adjustment is the books less the count, 10 - 9 = 1, and is taken off the stock. A
    // shortage is therefore a positive number here, and adjusted rises while stock falls.
    insertRow(QStringLiteral("영업재고실사누계"),
              {"실사일자", "거래처구분", "거래처코드", "품번", "색상", "사이즈위치", "조정수량", "확정여부"},
              {m_today, "M", "A1001", kStyle, "30", "03", 1, "1"});
    expectMoved(
        "count confirmed",
        [](Figures& f) {
            f.adjusted += 1, f.stock -= 1, f.ledgerAdjusted += 1, f.ledgerStock -= 1, f.storeStock -= 1;
        },
        [](Figures& f) { f.others -= 1; }, -1);
    EXPECT_EQ(m_lastA.stock, counted) << "the store's stock on the count day is the count";

    // A product only another store ever had, and that it has no more of (its
    // arrival and return booked in one transaction): the stock status still
    // lists it, with nothing in stock anywhere; and so it does from the
    // books rebuilt.
    ASSERT_TRUE(adminSession().begin());
    // One piece in and one out under the slip numbers 0090 and 0091. The latter was used above for
    // A1001; these rows belong to A1002.
    for (const char* work : {"0", "1"})
        insertRow(QStringLiteral("영업출고반품"),
                  {"출고일자", "매장코드", "출고번호", "출고연번", "작업구분", "재매입구분", "품번", "색상",
                   "사이즈위치", "사이즈", "출고수량", "현판매단가"},
                  {m_today, "A1002", QStringLiteral("009") + QString::fromLatin1(work), "0001", work, "0",
                   "MZ990001", "10", "03", "100", 1, Fixed4::fromInt(10000)});
    ASSERT_TRUE(adminSession().commit());
    // The stock status as the books let it read the other stores is the
    // status summed over their rows, row for row, at either store.
    const auto sameSheets = [&](const char* when) {
        // Runs both forms of the statement on each counter's own session and writes every row as
        // one line of text: two text columns, then seven numbers. The lists are compared in order,
        // so a different sorting fails as well as a different number.
        for (Counter* c : {m_a.get(), m_b.get()}) {
            QStringList sheets[2];
            for (const bool chain : {true, false}) {
                Statement st(c->session(), StockStatusReport::stockSql(false, false, chain));
                st.bindText(QStringLiteral("p_매장코드"), c->store());
                st.bindText(QStringLiteral("p_기준일자"), m_today);
                st.bindText(QStringLiteral("p_품번"), QStringLiteral("%"));
                ASSERT_TRUE(st.open()) << st.lastError().toStdString();
                for (bool more = st.first(); more; more = st.next()) {
                    QStringList cells;
                    for (int col = 0; col < 9; ++col)
                        cells << (col < 2 ? st.text(col) : st.decimal(col).toPlainString());
                    sheets[chain ? 0 : 1] << cells.join(QLatin1Char(' '));
                }
            }
            EXPECT_EQ(sheets[0], sheets[1]) << when << " " << c->store().toStdString();
            // The same product seen from two sides: A1002 shows its arrival of 1 and return of 1
            // with nothing left, A1001 shows only zeros but still has the row.
            EXPECT_TRUE(sheets[0].contains(c == m_a.get()
                                               ? QStringLiteral("MZ990001-10-100 03 0 0 0 0 0 0 0")
                                               : QStringLiteral("MZ990001-10-100 03 1 1 0 0 0 0 0")))
                << when << " " << c->store().toStdString();
        }
    };
    sameSheets("kept");
    QString rebuilt;
    // Before this call the books are the ones carried along by the steps above, after it they are
    // made anew from the documents. Both have to give the same sheets.
    ASSERT_TRUE(EnableBooks(adminSession(), QString(), {}, &rebuilt)) << rebuilt.toStdString();
    sameSheets("rebuilt");

    QList<BooksDifference> differences;
    QString error;
    // The call itself must succeed first; only then does an empty list mean that the books and the
    // documents agree. On a failure the first difference is named by table and key.
    ASSERT_TRUE(CheckBooks(adminSession(), QString(), QString(), &differences, {}, &error))
        << error.toStdString();
    EXPECT_TRUE(differences.isEmpty())
        << differences.value(0).table.toStdString() << " " << differences.value(0).key.toStdString();
}

} // namespace
