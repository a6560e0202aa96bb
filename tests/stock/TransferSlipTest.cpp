#include "TransferFixture.h"

#include "stock/TransferReceipt.h"

#include <QRegularExpression>
#include <QThread>

#include <array>
#include <atomic>
#include <thread>

using namespace pos::db;
using namespace pos::app;
using namespace pos::stock;

namespace {

ProductCodeParts parts(const QString& style, const QString& colour, const QString& size)
{
    // The first part is the full product code, joined in the order style, colour, size: MJ241001,
    // 10 and 100 give MJ24100110100.
    return {style + colour + size, style, colour, size};
}

class TransferSlipDb : public TransferTest
{
protected:
    // Returns a new store on each call, so a later step sees what is in the database or passed in,
    // not something an earlier store object remembered.
    TransferSlipStore store() { return TransferSlipStore(services()); }

    StoreSettings own()
    {
        StoreSettings s;
        QString error;
        // EXPECT is used here and in the helpers below because ASSERT returns without a value and
        // does not compile in a function that returns one.
        EXPECT_TRUE(store().storeSettings("A1001", &s, &error)) << error.toStdString();
        return s;
    }

    // Books one product for a receiver as sent by A1001 and returns the line ready to save. The
    // quantity is put on afterwards, since bookProduct takes none. A refused booking is reported
    // with its messages and yields a default line, so the empty optional is not read.
    TransferLine book(const QString& receiver, const QString& qty = "1", const QString& colour = "10")
    {
        std::optional<TransferLine> l =
            store().bookProduct(parts("MJ241001", colour, "100"), "20261215", receiver, "C0002", own());
        EXPECT_TRUE(l.has_value()) << messages().texts().join("|").toStdString();
        TransferLine line = l.value_or(TransferLine());
        line.quantity = qty;
        return line;
    }

    // Saves a new slip and returns its sending number.
    QString saveNew(const QList<TransferLine>& lines, const QString& typed = "0001")
    {
        QString saved;
        // The receiver box is taken from the first line; value(0) gives a default line for an
        // empty list instead of reading past its end. The argument true marks a new slip, where
        // the typed number is a proposal, so the number that counts is the one returned in saved.
        EXPECT_EQ(store().save("20261215", typed, lines.value(0).receiver, true, lines, &saved),
                  CommandOutcome::Done)
            << messages().texts().join("|").toStdString();
        return saved;
    }

    QList<TransferLine> load(const QString& no)
    {
        QList<TransferLine> lines;
        QString error;
        EXPECT_TRUE(store().load("20261215", no, &lines, &error)) << error.toStdString();
        return lines;
    }
};

TEST_F(TransferSlipDb, OneRowCarriesBothStoresFigures)
{
    // The blank third line stands for the entry line of the screen: it is skipped, and two rows
    // are stored.
    const QString saved = saveNew({book("A1002", "2"), book("A1003", "1", "11"), TransferLine()});
    EXPECT_EQ(saved, QStringLiteral("0001"));
    EXPECT_TRUE(messages().empty());
    // Sender (VAT included, nearest): 10000 x 0.7 / 1.1 -> 6364; 20000 x 0.7 = 14000 -> 12727 + 1273.
    // A1002 (no VAT, truncation): 7500, 15000, 0. A1003 (VAT included, up): 9000 x 0.8 / 1.1 = 6545.45 ->
    // 6546.
    EXPECT_EQ(
        storedRows(
            "20261215",
            "반출매장코드, 반입매장코드, 반출번호, 반출연번, 반입번호, 반입연번, 품번, 색상, 사이즈, "
            "사이즈위치, 브랜드, 판매구분, 이동수량, 최초판매단가, 반출단수구분, 반출부가세구분, "
            "반출부가세처리, 반출매장수수료율, 반출현판매단가, 반출공급단가, 반출공급금액, 반출부가세, "
            "반입단수구분, 반입부가세구분, 반입부가세처리, 반입매장수수료율, 반입현판매단가, 반입공급단가, "
            "반입공급금액, 반입부가세, 인수증구분, 처리일자, 창고코드, 입력사번"),
        (QStringList{"A1001 A1002 0001 0001 0001 0001 MJ241001 10 100 03 MJ 0 2 12000 0 0 1 30 10000 6364 "
                     "12727 1273 2 1 1 25 10000 7500 15000 0 0 20261215 C0002 A1001",
                     "A1001 A1003 0001 0002 0001 0001 MJ241001 11 100 03 MJ 0 1 12000 0 0 1 30 10000 6364 "
                     "6364 636 1 0 1 20 9000 6546 6546 654 0 20261215 C0002 A1001"}));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM 영업수평이동 WHERE 반입일자 IS NULL"), QStringLiteral("2"));
}

TEST_F(TransferSlipDb, NumbersFollowTheSenderAndEachReceiver)
{
    // Another store's transfer to A1002 that day already holds receiving number 0001.
    transferRow("20261215", "A1003", "A1002", "0001", "0001", "0001", "0001");
    EXPECT_EQ(saveNew({book("A1002")}), QStringLiteral("0001"));
    // The typed number only proposes: the save takes the next free one and
    // removes nothing stored under the typed number.
    EXPECT_EQ(saveNew({book("A1002"), book("A1002", "3")}, "0001"), QStringLiteral("0002"));
    // A proposal above the next free number is not taken either: 0009 is typed and 0003 is stored.
    // A1003 has received nothing that day, so its receiving number starts at 0001.
    EXPECT_EQ(saveNew({book("A1003")}, "0009"), QStringLiteral("0003"));
    EXPECT_EQ(storedRows("20261215", "반출매장코드, 반출번호, 반출연번, 반입매장코드, 반입번호, 반입연번"),
              (QStringList{"A1001 0001 0001 A1002 0002 0001", "A1001 0002 0001 A1002 0003 0001",
                           "A1001 0002 0002 A1002 0003 0002", "A1001 0003 0001 A1003 0001 0001",
                           "A1003 0001 0001 A1002 0001 0001"}));
    QString next;
    QString error;
    ASSERT_TRUE(store().nextNumber("20261215", &next, &error));
    EXPECT_EQ(next, QStringLiteral("0004"));
    EXPECT_FALSE(traceFile("sql.sql").isEmpty());
}

TEST_F(TransferSlipDb, LoadedSlipIsReplacedUnderItsOwnNumbers)
{
    saveNew({book("A1002"), book("A1002", "2"), book("A1002", "3")});
    QList<TransferLine> lines = load("0001");
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1].quantity, QStringLiteral("2"));
    EXPECT_EQ(lines[1].receiverName, QStringLiteral("잠실점"));
    EXPECT_EQ(lines[1].saleKind, QStringLiteral("0:정상"));
    EXPECT_EQ(lines[1].sendSeq, QStringLiteral("0002"));
    // Drop the first line, change the third and add one.
    lines.removeFirst();
    // After the removal, index 1 is the line that was third and still carries sending line number
    // 0003.
    lines[1].quantity = "5";
    lines << book("A1002", "1", "11");
    QString saved;
    ASSERT_EQ(store().save("20261215", "0001", "A1002", false, lines, &saved), CommandOutcome::Done);
    // Kept lines hold on to their numbers, so 0001 stays unused. The added line follows the
    // highest number in the slip and becomes 0004.
    EXPECT_EQ(
        storedRows("20261215", "반출번호, 반출연번, 반입번호, 반입연번, 색상, 이동수량"),
        (QStringList{"0001 0002 0001 0002 10 2", "0001 0003 0001 0003 10 5", "0001 0004 0001 0004 11 1"}));
}

struct BookCase
{
    // Becomes part of the test name, so it must be unique and made of letters, digits or
    // underscores. The test body also compares it with UnknownProduct to decide which value of
    // productMissing to expect.
    const char* name;
    const char* style;
    const char* colour;
    const char* receiver;
    const char* message;
};

// The database fixture is already a test class, so the parameter comes in through
// WithParamInterface rather than TestWithParam, which would bring a second test base.
class TransferBookRefusal : public TransferSlipDb, public ::testing::WithParamInterface<BookCase>
{
};

TEST_P(TransferBookRefusal, NamesWhatIsMissing)
{
    const BookCase& c = GetParam();
    bool productMissing = false;
    const std::optional<TransferLine> l = store().bookProduct(parts(c.style, c.colour, "100"), "20261215",
                                                              c.receiver, "C0001", own(), &productMissing);
    EXPECT_FALSE(l.has_value());
    // Stops here unless there is exactly one message, so the message read next is sure to exist
    // and to be the reason for the refusal.
    ASSERT_EQ(messages().count(), 1);
    EXPECT_EQ(messages().last().text, QString::fromUtf8(c.message));
    EXPECT_EQ(messages().last().caption, QStringLiteral("제품정보 오류"));
    // The flag separates an unknown product from the other refusals, where the product exists but
    // a price or the receiver is at fault.
    EXPECT_EQ(productMissing, std::string(c.name) == "UnknownProduct");
}

INSTANTIATE_TEST_SUITE_P(
    Lookups, TransferBookRefusal,
    ::testing::Values(BookCase{"UnknownProduct", "MJ241001", "99", "A1002", "제품정보가 없습니다."},
                      BookCase{"NoSenderPrice", "MK241301", "20", "A1002", "반출매장에 없습니다."},
                      BookCase{"NoPriceAtReceiver", "MS241101", "50", "A1002", "반입매장에 정보가 없습니다."},
                      BookCase{"OwnStore", "MS241101", "50", "A1001", "자기 매장으로는 반출할 수 없습니다."},
                      BookCase{"UnknownReceiver", "MJ241001", "10", "A1005", "반입매장코드가 없습니다. "},
                      BookCase{"WarehouseAsReceiver", "MJ241001", "10", "C0001", "반입매장코드가 없습니다. "},
                      BookCase{"EndedReceiver", "MJ241001", "10", "A1009",
                               "[*] 반입매장이 거래종료된 매장입니다......."},
                      BookCase{"ReceiverNotInBusiness", "MJ241001", "10", "A1007",
                               "[*] 반입매장이 거래중인 매장이 아닙니다......."}),
    [](const ::testing::TestParamInfo<BookCase>& info) { return std::string(info.param.name); });

TEST_F(TransferSlipDb, ProductWithoutPriceAtTheReceiverIsRefused)
{
    // A price row of another colour does not count.
    addPrice("A1002", "MS241101", "10", "0", "20260101", "20271231", "1", "1");
    const std::optional<TransferLine> l =
        store().bookProduct(parts("MS241101", "50", "100"), "20261215", "A1002", "C0001", own());
    EXPECT_FALSE(l.has_value());
    EXPECT_EQ(messages().texts(), QStringList{"반입매장에 정보가 없습니다."});
    EXPECT_FALSE(traceFile("pos.sql").isEmpty());
}

struct SaveCase
{
    const char* name;
    const char* date;
    // The receiver stands both in the box and on the line, and the two are checked separately, so
    // a case can spoil one and leave the other good.
    const char* receiverBox;
    const char* lineReceiver;
    const char* message;
};

class TransferSaveRefusal : public TransferSlipDb, public ::testing::WithParamInterface<SaveCase>
{
};

TEST_P(TransferSaveRefusal, WritesNothing)
{
    const SaveCase& c = GetParam();
    // The line is booked for a good receiver first and changed afterwards, because booking refuses
    // some of these receivers itself and the save would not be reached. Messages are then cleared
    // so that only those of the save are compared.
    TransferLine l = book("A1002");
    l.receiver = c.lineReceiver;
    messages().clear();
    QString saved;
    EXPECT_EQ(store().save(c.date, "0001", c.receiverBox, true, {l}, &saved), CommandOutcome::Refused);
    EXPECT_EQ(messages().texts(), QStringList{QString::fromUtf8(c.message)});
    EXPECT_EQ(count("영업수평이동"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Checks, TransferSaveRefusal,
    ::testing::Values(
        SaveCase{"BeforeClosingDate", "20261207", "A1002", "A1002", "등록제한기간입니다......"},
        SaveCase{"EndedReceiver", "20261215", "A1009", "A1002",
                 "[*] 반입매장이 거래종료된 매장입니다......."},
        SaveCase{"EndedReceiverOnALine", "20261215", "A1002", "A1009",
                 "[*] 반입매장이 거래종료된 매장입니다......."},
        SaveCase{"UnknownReceiver", "20261215", "A1005", "A1002", "반입매장코드가 없습니다. A1005"},
        SaveCase{"WarehouseAsReceiver", "20261215", "C0001", "A1002", "반입매장코드가 없습니다. C0001"},
        SaveCase{"ReceiverNotInBusiness", "20261215", "A1007", "A1002",
                 "[*] 반입매장이 거래중인 매장이 아닙니다......."},
        SaveCase{"ReceiverNotInBusinessOnALine", "20261215", "A1002", "A1007",
                 "[*] 반입매장이 거래중인 매장이 아닙니다......."},
        SaveCase{"OwnStore", "20261215", "A1001", "A1002", "자기 매장으로는 반출할 수 없습니다."}),
    [](const ::testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

// Whatever the clerk types, a transfer goes to exactly the stores the
// receiving-store list offers: a scan books a line for them and a save stores
// it; every other code (the store itself, one in any state but business, one
// without a state, a warehouse, none at all) is refused at both and nothing is
// written.
TEST_F(TransferSlipDb, OnlyTheStoresTheListOffersReceive)
{
    addStore("A1008", "미정매장", "0", "0");
    execSql("UPDATE 공통거래처마스터 SET 진행구분 = NULL WHERE 거래처코드 = 'A1008'");
    QStringList offered;
    QString error;
    ASSERT_TRUE(store().receivingStores(&offered, &error)) << error.toStdString();
    EXPECT_EQ(offered, (QStringList{"A1002:잠실점", "A1003:강남점"}));
    for (const char* code : {"A1001", "A1002", "A1003", "A1005", "A1007", "A1008", "A1009", "C0001"}) {
        SCOPED_TRACE(code);
        const bool listed = !offered.filter(QRegularExpression(QStringLiteral("^%1:").arg(code))).isEmpty();
        messages().clear();
        const std::optional<TransferLine> booked =
            store().bookProduct(parts("MJ241001", "10", "100"), "20261215", code, "C0001", own());
        EXPECT_EQ(booked.has_value(), listed) << messages().texts().join("|").toStdString();
        TransferLine line = book("A1002");
        line.receiver = code;
        messages().clear();
        QString saved;
        EXPECT_EQ(store().save("20261215", "0001", code, true, {line}, &saved),
                  listed ? CommandOutcome::Done : CommandOutcome::Refused)
            << messages().texts().join("|").toStdString();
        EXPECT_EQ(count("영업수평이동"), listed ? 1 : 0);
        execSql("DELETE FROM 영업수평이동");
    }
}

TEST_F(TransferSlipDb, ReceivedSlipIsRefusedEvenWhenTheScreenIsStale)
{
    saveNew({book("A1002"), book("A1002", "2")});
    const QList<TransferLine> onScreen = load("0001");
    // The receiving store takes the second line in after the sender loaded the slip.
    execSql("UPDATE 영업수평이동 SET 인수증구분 = '1', 반입일자 = '20261216' WHERE 반출연번 = '0002'");
    QString saved;
    // The lines in hand still say not received, so the refusal must come from reading the table
    // again during the save. One received line of two is enough.
    EXPECT_EQ(store().save("20261215", "0001", "A1002", false, onScreen, &saved), CommandOutcome::Refused);
    EXPECT_EQ(messages().last().text, QStringLiteral("데이타를 수정 할수 없습니다."));
    // With stale lines the delete still asks its question, so a yes is set beforehand; the refusal
    // comes after it, from the state in the database.
    messages().answer(true);
    EXPECT_EQ(store().remove("20261215", "0001", "A1002", onScreen), CommandOutcome::Refused);
    EXPECT_EQ(messages().last().text, QStringLiteral("데이타를 삭제 할수 없습니다."));
    EXPECT_EQ(storedRows("20261215", "반출연번, 이동수량, 인수증구분"),
              (QStringList{"0001 1 0", "0002 2 1"}));

    // Loaded again, the received line refuses both before anything is asked.
    messages().clear();
    EXPECT_EQ(store().remove("20261215", "0001", "A1002", load("0001")), CommandOutcome::Refused);
    EXPECT_EQ(messages().texts(), QStringList{"데이타를 삭제 할수 없습니다."});
}

TEST_F(TransferSlipDb, DeleteRemovesTheSlipForItsReceiverOnly)
{
    saveNew({book("A1002"), book("A1003")});
    saveNew({book("A1002")});
    // This answer serves one question. The second remove below is not given an answer and goes
    // ahead.
    messages().answer(false);
    EXPECT_EQ(store().remove("20261215", "0001", "A1002", load("0001")), CommandOutcome::Cancelled);
    EXPECT_EQ(count("영업수평이동"), 3);
    EXPECT_EQ(store().remove("20261215", "0001", "A1002", load("0001")), CommandOutcome::Done);
    // The A1003 line of slip 0001 stays, although it has the same sending number, because the
    // delete covers the named receiver.
    EXPECT_EQ(storedRows("20261215", "반출번호, 반입매장코드"), (QStringList{"0001 A1003", "0002 A1002"}));
    // Before the closing date, nothing is asked and nothing removed.
    messages().clear();
    EXPECT_EQ(store().remove("20261201", "0001", "A1003", {}), CommandOutcome::Refused);
    EXPECT_EQ(messages().texts(), QStringList{"등록제한기간입니다......"});
}

// --- taking a receipt back (the receiving store, A1002) ---------------------------------

struct CancelCase
{
    const char* name;
    const char* sent;        // 발생일자 of every slip
    const char* received;    // 반입일자 of every received line
    bool yes;                // the clerk's answer to the question
    bool cancelledMeanwhile; // another counter took slip 0001 back first
    CommandOutcome outcome;
    const char* message; // the only box shown
};

class TransferReceiptCancel : public TransferTest, public ::testing::WithParamInterface<CancelCase>
{
};

TEST_P(TransferReceiptCancel, TakesBackOnlyTheChosenSlip)
{
    const CancelCase& c = GetParam();
    const QString sent = QString::fromLatin1(c.sent);
    const QString received = QString::fromLatin1(c.received);
    // A1001 sent two slips that day, A1003 one; A1002 received all of them.
    transferRow(sent, "A1001", "A1002", "0001", "0001", "0001", "0001", "MJ241001", "1");
    transferRow(sent, "A1001", "A1002", "0001", "0002", "0001", "0002", "MJ241001", "1", "2");
    transferRow(sent, "A1001", "A1002", "0002", "0001", "0002", "0001", "MJ241001", "1");
    transferRow(sent, "A1003", "A1002", "0001", "0001", "0003", "0001", "MJ241001", "1");
    execSql(QStringLiteral("UPDATE 영업수평이동 SET 반입일자 = '%1'").arg(received));
    if (c.cancelledMeanwhile)
        execSql("UPDATE 영업수평이동 SET 인수증구분 = '0', 반입일자 = NULL "
                "WHERE 반출매장코드 = 'A1001' AND 반출번호 = '0001'");

    signOnAs("A1002");
    IncomingSlip slip;
    slip.date = sent;
    slip.sender = QStringLiteral("A1001");
    slip.senderName = QStringLiteral("본점");
    slip.number = QStringLiteral("0001");
    messages().answer(c.yes);
    EXPECT_EQ(TransferReceiptStore(services()).cancelReceipt(slip), c.outcome);
    EXPECT_EQ(messages().texts(), QStringList{QString::fromUtf8(c.message)});

    const bool takenBack = c.cancelledMeanwhile || c.outcome == CommandOutcome::Done;
    const QString chosen = takenBack ? QStringLiteral("0 ") : QStringLiteral("1 ") + received;
    const QString kept = QStringLiteral("1 ") + received;
    EXPECT_EQ(storedRows(sent, "반출매장코드, 반출번호, 반출연번, 인수증구분, 반입일자"),
              (QStringList{"A1001 0001 0001 " + chosen, "A1001 0001 0002 " + chosen,
                           "A1001 0002 0001 " + kept, "A1003 0001 0001 " + kept}));
}

const char* const kAskCancel = "반출일자 20261215 본점 전표번호 0001 의 반입을 취소하시겠습니까?";

INSTANTIATE_TEST_SUITE_P(
    Cases, TransferReceiptCancel,
    ::testing::Values(
        CancelCase{"Yes", "20261215", "20261216", true, false, CommandOutcome::Done, kAskCancel},
        CancelCase{"No", "20261215", "20261216", false, false, CommandOutcome::Cancelled, kAskCancel},
        // The receipt date counts, not the day the sender sent the goods.
        CancelCase{"SentBeforeTheClosingDateReceivedAfter", "20261201", "20261210", true, false,
                   CommandOutcome::Done, "반출일자 20261201 본점 전표번호 0001 의 반입을 취소하시겠습니까?"},
        CancelCase{"ReceivedBeforeTheClosingDate", "20261201", "20261207", true, false,
                   CommandOutcome::Refused, "등록제한기간입니다......"},
        CancelCase{"TakenBackOnAnotherCounter", "20261215", "20261216", true, true, CommandOutcome::Refused,
                   "반입이 이미 취소된 전표입니다. 다시 조회 하십시요."}),
    [](const ::testing::TestParamInfo<CancelCase>& info) { return std::string(info.param.name); });

// --- two counters or two stores at the same moment (PostgreSQL) -------------------------

// A counter of its own: a session, services and message boxes, used only on
// the thread that made it.
struct Counter
{
    // Copies the given context and then puts in its own store, so two counters can start from one
    // base. A failed connection is recorded in connected and left to the caller. The services
    // member is declared after the objects it is built from, so it is destroyed before them.
    Counter(const DbConfig& config, const SessionContext& base, const QString& store)
    {
        context = base;
        context.StoreCode = store;
        connected = session.connect(config);
        services = std::make_unique<AppServices>(AppServices{session, context, messages, settings, trace});
    }
    Session session;
    SessionContext context;
    RecordingMessages messages;
    Settings settings;
    StatementTrace trace;
    std::unique_ptr<AppServices> services;
    bool connected = false;
};

class TransferRace : public TransferSlipDb
{
protected:
    void SetUp() override
    {
        // The base set-up runs first because the database must be chosen before its kind can be
        // asked. Skipping in SetUp keeps the test body from running.
        TransferSlipDb::SetUp();
        if (!isPostgres())
            GTEST_SKIP() << "two counters writing at once need a database server";
    }

    // Holds every writer of the transfer table back until release(). Head
    // office's session does: a store cannot lock the table every store shares.
    void hold()
    {
        ASSERT_TRUE(adminSession().begin());
        Statement lock(adminSession(), "LOCK TABLE 영업수평이동 IN EXCLUSIVE MODE");
        ASSERT_TRUE(lock.exec()) << lock.lastError().toStdString();
    }
    // Waits until `n` statements wait for the lock, then lets them run.
    void release(int n)
    {
        for (int i = 0; i < 500; ++i) {
            Statement st(adminSession(), "SELECT COUNT(*) FROM pg_locks WHERE NOT granted");
            ASSERT_TRUE(st.open());
            if (st.integer(0) >= n)
                break;
            QThread::msleep(10);
        }
        ASSERT_TRUE(adminSession().commit());
    }
};

struct ConflictCase
{
    const char* name;
    // The first sender is A1001 in both cases; this one decides whether the two slips share a
    // sending number range or just the receiver's.
    const char* secondSender;
    const char* senders; // sending store and number of each stored slip
};

class TransferNumberConflict : public TransferRace, public ::testing::WithParamInterface<ConflictCase>
{
};

TEST_P(TransferNumberConflict, BothSlipsAreStoredUnderTheirOwnNumbers)
{
    const ConflictCase& c = GetParam();
    const TransferLine line = book("A1002");
    const SessionContext base = context();
    std::atomic<int> done{0};
    std::array<QString, 2> boxes;
    const DbConfig configs[2] = {storeConfig(QStringLiteral("A1001")),
                                 storeConfig(QString::fromUtf8(c.secondSender))};
    auto counter = [&](int i, QString sender) {
        Counter k(configs[i], base, sender);
        if (!k.connected)
            return;
        TransferSlipStore s(*k.services);
        QString number;
        if (s.save("20261215", "0001", "A1002", true, {line}, &number) == CommandOutcome::Done)
            ++done;
        boxes[i] = k.messages.texts().join("|");
    };
    hold();
    std::thread first(counter, 0, QStringLiteral("A1001"));
    std::thread second(counter, 1, QString::fromUtf8(c.secondSender));
    release(2);
    first.join();
    second.join();
    EXPECT_EQ(done.load(), 2) << (boxes[0] + " / " + boxes[1]).toStdString();
    EXPECT_EQ(storedRows("20261215", "반출매장코드, 반출번호").join(" / "), QString::fromUtf8(c.senders));
    // Whichever came second took the receiving store's next number.
    EXPECT_EQ(scalar("SELECT MIN(반입번호) || ' ' || MAX(반입번호) FROM 영업수평이동"),
              QStringLiteral("0001 0002"));
}

INSTANTIATE_TEST_SUITE_P(
    Counters, TransferNumberConflict,
    ::testing::Values(ConflictCase{"TwoCountersOfOneStore", "A1001", "A1001 0001 / A1001 0002"},
                      ConflictCase{"TwoStoresToOneReceiver", "A1003", "A1001 0001 / A1003 0001"}),
    [](const ::testing::TestParamInfo<ConflictCase>& info) { return std::string(info.param.name); });

struct RaceCase
{
    const char* name;
    bool senderSaves; // the sender saves the loaded slip again, changed, instead of deleting it
};

class TransferReceiptRace : public TransferRace, public ::testing::WithParamInterface<RaceCase>
{
};

TEST_P(TransferReceiptRace, ExactlyOneWins)
{
    addStore("A1004", "분당점", "0", "0");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        execSql("DELETE FROM 영업수평이동");
        saveNew({book("A1002"), book("A1002", "2")});
        QList<TransferLine> senderLines = load("0001");
        // A save changes a quantity the receiving clerk has on screen.
        senderLines[1].quantity = "3";
        QList<IncomingLine> receiverLines;
        {
            context().StoreCode = "A1002";
            TransferReceiptStore receiving(services());
            QString error;
            ASSERT_TRUE(
                receiving.openSlip("20261215", "A1001", ReceiptMode::Pending, &receiverLines, &error));
            context().StoreCode = "A1001";
        }
        ASSERT_EQ(receiverLines.size(), 2);

        const DbConfig senderConfig = storeConfig(QStringLiteral("A1001"));
        const DbConfig receiverConfig = storeConfig(QStringLiteral("A1002"));
        const SessionContext base = context();
        CommandOutcome senderOutcome = CommandOutcome::Failed;
        CommandOutcome receiverOutcome = CommandOutcome::Failed;
        QString senderBox, receiverBox;
        hold();
        std::thread sender([&]() {
            Counter k(senderConfig, base, "A1001");
            TransferSlipStore s(*k.services);
            QString number;
            senderOutcome = GetParam().senderSaves
                                ? s.save("20261215", "0001", "A1002", false, senderLines, &number)
                                : s.remove("20261215", "0001", "A1002", senderLines);
            senderBox = k.messages.last().text;
        });
        std::thread receiver([&]() {
            Counter k(receiverConfig, base, "A1002");
            TransferReceiptStore r(*k.services);
            receiverOutcome = r.registerReceipt(receiverLines, "20261216");
            receiverBox = k.messages.texts().join("|");
        });
        release(2);
        sender.join();
        receiver.join();

        const QStringList rows = storedRows("20261215", "인수증구분, 반입일자");
        if (receiverOutcome == CommandOutcome::Done) {
            EXPECT_EQ(senderOutcome, CommandOutcome::Refused);
            EXPECT_EQ(senderBox, GetParam().senderSaves ? QStringLiteral("데이타를 수정 할수 없습니다.")
                                                        : QStringLiteral("데이타를 삭제 할수 없습니다."));
            EXPECT_EQ(rows, (QStringList{"1 20261216", "1 20261216"}));
        } else {
            EXPECT_EQ(senderOutcome, CommandOutcome::Done);
            EXPECT_EQ(receiverOutcome, CommandOutcome::Refused);
            EXPECT_EQ(receiverBox, QStringLiteral("반출매장에서 자료가 변경되었습니다. 다시 조회 하십시요."));
            EXPECT_EQ(rows, GetParam().senderSaves ? (QStringList{"0 ", "0 "}) : QStringList());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sender, TransferReceiptRace,
                         ::testing::Values(RaceCase{"Delete", false}, RaceCase{"SaveAgain", true}),
                         [](const ::testing::TestParamInfo<RaceCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
