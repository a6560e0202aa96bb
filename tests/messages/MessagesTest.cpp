// Messages between stores and head office: line length by the Korean code
// page, saves that replace a message whole, the inbox list, and both screens
// driven by keys (one store sends, the other reads).
#include "ScreenTest.h"

#include "app/TXStrGrid.h"
#include "app/Widgets.h"
#include "db/Statement.h"
#include "messages/StoreMessages.h"
#include "messages/TPOS1160MForm.h"
#include "messages/TPOS1170MForm.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

using namespace pos::db;
using namespace pos::app;
using namespace pos::messages;

namespace {

// ---------------------------------------------------------------- line length

struct LengthCase
{
    // Becomes the last part of the test's name through the lambda below, so it must be unique in
    // the list and hold only letters, digits and underscores, as GoogleTest requires.
    const char* name;
    // UTF-8 bytes; the test decodes them before counting, so the UTF-8 length itself plays no
    // part.
    const char* text;
    int bytes;
    // The limit is 40 bytes inclusive: a length of 40 fits, 41 does not.
    bool fits;
};

class LineLengths : public ::testing::TestWithParam<LengthCase>
{
};

// Checks the count and the verdict separately, so a failing case tells whether the counting or the
// limit is off.
TEST_P(LineLengths, CountedAsTheKoreanCodePageCounts)
{
    const LengthCase c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(CodePageLength(text), c.bytes);
    EXPECT_EQ(LineFits(text), c.fits);
}

// The cases sit on both sides of the limit. Mixed adds up as 매장 4, blank 1, A1001 5, blank 1, 입고
// 4, blank 1, digit 1, 건 2, which is 19. The emoji is a surrogate pair, two UTF-16 units in a
// QString; counting each half as a wide character would give 4 instead of 2.
INSTANTIATE_TEST_SUITE_P(
    Texts, LineLengths,
    ::testing::Values(LengthCase{"Empty", "", 0, true},
                      LengthCase{"FortyLetters", "ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJ", 40, true},
                      LengthCase{"FortyOneLetters", "ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJK", 41, false},
                      // 20 syllables are 40 bytes (60 in UTF-8) and pass; 21 do not
                      LengthCase{"TwentySyllables", "가나다라마바사아자차카타파하가나다라마바", 40, true},
                      LengthCase{"TwentyOneSyllables", "가나다라마바사아자차카타파하가나다라마바사", 42,
                                 false},
                      LengthCase{"Mixed", "매장 A1001 입고 3건", 19, true},
                      // one character beyond the basic plane is one character
                      LengthCase{"Emoji", "\xF0\x9F\x98\x80", 2, true}),
    [](const ::testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- fixture

// Stores A1001 and A1003 ('M'), and A1002 whose partner kind was written
// as 'M ' (kept so on SQLite; the server trims it to 'M').
class MessagesTest : public ScreenTest
{
protected:
    // A1002 is inserted by hand because its partner kind must keep the trailing blank, and because
    // its full and short names differ. That lets the tests see which of the two names a list
    // shows.
    void SetUp() override
    {
        ScreenTest::SetUp();
        addStore(QStringLiteral("A1001"), QStringLiteral("롯데본점"));
        insertRow(QStringLiteral("공통거래처마스터"), {"거래처구분", "거래처코드", "거래처명", "거래처약명"},
                  {"M ", "A1002", "신세계백화점 강남점", "신세계강남"});
        addStore(QStringLiteral("A1003"), QStringLiteral("현대무역"));
        // The recipients test expects a list without C0001, so this row shows that a warehouse is
        // not offered as a recipient.
        addWarehouse(QStringLiteral("C0001"), QStringLiteral("물류창고"));
    }

    // Writes rows straight into the table, bypassing MessageStore, so a test can start from a
    // message that the code under test did not produce. The fixed "1" is the 전송구분 that stored()
    // filters on, and "0" is the state it expects by default. An empty list inserts nothing.
    void addMessage(const QString& sender, const QString& date, const QString& recipient,
                    const QStringList& lines)
    {
        for (int i = 0; i < lines.size(); ++i)
            insertRow(QStringLiteral("메세지자료"),
                      {"매장코드", "전송구분", "전송일자", "전송매장", "순번", "전송내용", "상태"},
                      {sender, "1", date, recipient, i + 1, lines[i], "0"});
    }
    // "number:text" per stored line of the message.
    // `state`: "0" as written, "9" once the recipient removed it from its inbox.
    QStringList stored(const MessageKey& key, const char* state = "0")
    {
        // Asks adminSession() rather than session(), which is the one handed to the code under
        // test. The order by 순번 matters because the callers compare whole lists.
        Statement st(adminSession(),
                     QStringLiteral("SELECT 순번, 전송내용, 상태 FROM 메세지자료 WHERE 매장코드 = :s "
                                    "AND 전송구분 = '1' AND 전송일자 = :d AND 전송매장 = :r ORDER BY 순번"));
        st.bindText(QStringLiteral("s"), key.sender);
        st.bindText(QStringLiteral("d"), key.date);
        st.bindText(QStringLiteral("r"), key.recipient);
        EXPECT_TRUE(st.open()) << st.lastError().toStdString();
        QStringList out;
        for (bool more = st.first(); more; more = st.next()) {
            // Checked for each row found, so a wrong state fails the test even when the texts
            // match. With no rows nothing is checked, and an empty result says nothing about the
            // state.
            EXPECT_EQ(st.text(2), QString::fromUtf8(state));
            out << st.text(0) + QLatin1Char(':') + st.text(1);
        }
        return out;
    }
    // Builds a new MessageStore for each call, so nothing one object might remember carries over
    // to the next save or delete. The recorded messages do carry over, since messages() belongs to
    // the fixture.
    MessageStore store() { return MessageStore(session(), messages()); }
    // Flattens the inbox to "date sender:name" in the order LoadReceived returns it. Nothing is
    // sorted here, so a comparison with a list also tests the order.
    QStringList received(const QString& from, const QString& store)
    {
        QList<ReceivedMessage> list;
        QString error;
        EXPECT_TRUE(LoadReceived(session(), from, store, &list, &error)) << error.toStdString();
        QStringList out;
        for (const ReceivedMessage& m : list)
            out << m.date + QLatin1Char(' ') + m.sender + QLatin1Char(':') + m.senderName;
        return out;
    }
};

// Sender, date and recipient, in that order. The date equals the one the send screen opens with,
// so the screen test can look up what it sent with the same key.
const MessageKey kToA1002{"A1001", "20261215", "A1002"};

// ---------------------------------------------------------------- data

TEST_F(MessagesTest, SavingReplacesEveryLineAndKeepsTheEmptyTrailingOne)
{
    // The last line is empty on purpose: it must become a row of its own, "3:", and not be dropped
    // as blank.
    ASSERT_EQ(store().save(kToA1002, {"입고 확인 바랍니다", "SIZE 100 2장", ""}), MessageOutcome::Done);
    EXPECT_EQ(stored(kToA1002), (QStringList{"1:입고 확인 바랍니다", "2:SIZE 100 2장", "3:"}));
    // A shorter second save leaves no old lines behind.
    ASSERT_EQ(store().save(kToA1002, {"취소합니다"}), MessageOutcome::Done);
    EXPECT_EQ(stored(kToA1002), QStringList{"1:취소합니다"});
    QStringList lines;
    QString error;
    // Reads the message back through the loader the application uses, which gives the bare texts
    // without the "1:" that stored() adds.
    ASSERT_TRUE(LoadMessageLines(session(), kToA1002, &lines, &error)) << error.toStdString();
    EXPECT_EQ(lines, QStringList{"취소합니다"});

    ASSERT_EQ(store().remove(kToA1002), MessageOutcome::Done);
    EXPECT_TRUE(stored(kToA1002).isEmpty());
    // Covers both saves and the delete above: a successful call at this level shows no message.
    EXPECT_TRUE(messages().empty());
}

TEST_F(MessagesTest, ALineTooLongIsRefusedBeforeAnythingIsWritten)
{
    // The first new line is acceptable and the second has 21 syllables, 42 bytes. The old text
    // must survive, so every line has to be checked before the stored message is touched.
    addMessage("A1001", "20261215", "A1002", {"이전 내용"});
    EXPECT_EQ(store().save(kToA1002, {"짧은 줄", "가나다라마바사아자차카타파하가나다라마바사"}),
              MessageOutcome::Refused);
    EXPECT_EQ(messages().last().text, QStringLiteral(" 입력한 내용이 너무 많습니다...."));
    EXPECT_EQ(messages().last().caption, QStringLiteral("입력오류"));
    EXPECT_EQ(stored(kToA1002), QStringList{"1:이전 내용"});
}

TEST_F(MessagesTest, RecipientsAreHeadOfficeThenEveryStore)
{
    QList<MessageRecipient> recipients;
    QString error;
    ASSERT_TRUE(LoadRecipients(session(), &recipients, &error)) << error.toStdString();
    QStringList got;
    for (const MessageRecipient& r : recipients)
        got << r.code + QLatin1Char(':') + r.name;
    // Head office comes first and the stores follow by code. A1002 appears in spite of its kind 'M
    // ', and under its short name 신세계강남 rather than 신세계백화점 강남점.
    EXPECT_EQ(got, (QStringList{"C0000:본사", "A1001:롯데본점", "A1002:신세계강남", "A1003:현대무역"}));
}

TEST_F(MessagesTest, InboxListsHeadOfficeAndStoresFromTheDateOn)
{
    // Inserted out of date order, so the sorted result below cannot come from the order of
    // insertion.
    addMessage("C0000", "20261216", "A1001", {"본사 공지"});
    addMessage("A1002", "20261215", "A1001", {"신세계에서"});
    addMessage("A1003", "20261215", "A1001", {"현대에서"});
    addMessage("A1003", "20261220", "A1001", {"나중에"});
    addMessage("A1003", "20261214", "A1001", {"그전에"});      // before the date
    addMessage("A1003", "20261215", "A1002", {"다른 매장에"}); // to another store
    // The start date is inclusive and there is no end date: 20261215 and 20261220 are listed,
    // 20261214 is not. Within one date the senders follow by code.
    EXPECT_EQ(received("20261215", "A1001"),
              (QStringList{"20261215 A1002:신세계강남", "20261215 A1003:현대무역", "20261216 C0000:본사",
                           "20261220 A1003:현대무역"}));
    // One day after the newest message. An empty inbox is a successful load, as received() also
    // expects LoadReceived to return true.
    EXPECT_EQ(received("20261221", "A1001"), QStringList{});
}

TEST_F(MessagesTest, AMessageToHeadOfficeIsStoredForC0000)
{
    const MessageKey toHeadOffice{"A1001", "20261215", "C0000"};
    ASSERT_EQ(store().save(toHeadOffice, {"본사 확인 부탁드립니다"}), MessageOutcome::Done);
    EXPECT_EQ(count("메세지자료 WHERE 전송매장 = 'C0000' AND 매장코드 = 'A1001'"), 1);
}

TEST_F(MessagesTest, RefusedInsertKeepsTheStoredMessage)
{
    addMessage("A1001", "20261215", "A1002", {"원래 내용", "둘째 줄"});
    // The two databases define triggers differently: PostgreSQL needs a separate function that
    // raises an exception, SQLite takes the condition and the abort inside the trigger itself.
    if (isPostgres()) {
        execSql("CREATE FUNCTION refuse_line() RETURNS trigger AS $$ BEGIN "
                "IF NEW.전송내용 = '거부' THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ "
                "LANGUAGE plpgsql");
        execSql("CREATE TRIGGER refuse_line BEFORE INSERT ON 메세지자료 FOR EACH ROW EXECUTE FUNCTION "
                "refuse_line()");
    } else {
        // RAISE(ABORT) undoes only the failing statement and leaves the transaction open, so the
        // old lines come back only if the save itself rolls back.
        execSql("CREATE TRIGGER refuse_line BEFORE INSERT ON 메세지자료 WHEN NEW.전송내용 = '거부' "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
    // The trigger lets '새 내용' through and raises on '거부', so part of the new message is
    // acceptable. Both old lines must still be there afterwards, which holds only if the save is
    // all or nothing.
    EXPECT_EQ(store().save(kToA1002, {"새 내용", "거부"}), MessageOutcome::Failed);
    EXPECT_EQ(messages().last().kind, QStringLiteral("error"));
    EXPECT_EQ(messages().last().text, QStringLiteral(" 저장이 취소 되었습니다....."));
    EXPECT_EQ(messages().last().caption, QStringLiteral("Net Work Error"));
    EXPECT_EQ(stored(kToA1002), (QStringList{"1:원래 내용", "2:둘째 줄"}));
}

TEST_F(MessagesTest, DroppedConnectionDuringSaveOrDeleteIsRecovered)
{
    // SQLite runs inside the process and has no server connection that could be cut.
    if (!isPostgres())
        GTEST_SKIP() << "needs a server connection to drop";
    addMessage("A1001", "20261215", "A1002", {"원래 내용"});
    // Arms the drop for the next write to the table, so it is called again before the delete. The
    // starting row is inserted before the first call because that insert is a write to the same
    // table.
    auto drop = [this] { dropConnectionAtNextWrite(QStringLiteral("메세지자료")); };
    drop();
    EXPECT_EQ(store().save(kToA1002, {"새 내용"}), MessageOutcome::Failed);
    EXPECT_EQ(messages().last().caption, QStringLiteral("Net Work Error"));
    EXPECT_EQ(stored(kToA1002), QStringList{"1:원래 내용"});
    drop();
    EXPECT_EQ(store().remove(kToA1002), MessageOutcome::Failed);
    EXPECT_EQ(stored(kToA1002), QStringList{"1:원래 내용"});
    // The same delete with no drop armed. It can succeed only if the session has a working
    // connection again after the failure before it.
    EXPECT_EQ(store().remove(kToA1002), MessageOutcome::Done);
    EXPECT_TRUE(stored(kToA1002).isEmpty());
}

// ---------------------------------------------------------------- screens

template <class Form> class Shown
{
public:
    // Shows the form and waits until its window is active, because hasFocus() is true only for a
    // widget in the active window, and the key tests depend on it. The wait is an EXPECT since
    // GoogleTest's ASSERT macros cannot be used in a constructor.
    explicit Shown(AppServices& services) : m_form(new Form(services))
    {
        m_form->show();
        QApplication::setActiveWindow(m_form);
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_form));
    }
    ~Shown() { delete m_form.data(); }
    Form* operator->() const { return m_form.data(); }
    // Finds a child by object name and type. When there is none, the failure is recorded with the
    // name and null is returned; the test is not stopped here.
    template <class W> W* child(const char* name) const
    {
        W* w = m_form->template findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

private:
    // Turns null by itself if the form is destroyed in another way, for example on closing, so the
    // destructor then deletes nothing instead of deleting twice.
    QPointer<Form> m_form;
};

// Includes column 0, which holds the line number. Row 0 is the heading, so the data starts at row
// 1 and gridRowCount() is one more than the number of lines.
QStringList rowTexts(const TXStrGrid* grid, int row)
{
    QStringList out;
    for (int c = 0; c < grid->gridColCount(); ++c)
        out << grid->cell(row, c);
    return out;
}

// Types text as a keyboard does: Hangul arrives as key events carrying the
// composed syllable, which the test library's ASCII key table cannot make.
void typeText(QWidget* widget, const QString& text)
{
    // Goes by UTF-16 unit. Hangul syllables are one unit each; a character beyond the basic plane
    // would arrive as two separate key events.
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClicks(widget, QString(c));
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        // sendEvent delivers at once and leaves the event with the caller, so it may live on the
        // stack. A posted event would be owned and deleted by the event queue.
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// Types a line into the current cell and ends it with Enter.
void typeLine(TXStrGrid* grid, const QString& text)
{
    // Only the first character goes to the grid, which answers by opening a cell editor; the rest
    // goes to that editor. For "size 100 two pcs" the grid gets "s" and the editor "ize 100 two
    // pcs". The text must not be empty, since then no key would open the editor.
    grid->setFocus();
    typeText(grid, text.left(1));
    // Must be read after the first character, when the focus has moved from the grid to the new
    // editor.
    QWidget* editor = QApplication::focusWidget();
    ASSERT_TRUE(qobject_cast<QLineEdit*>(editor) != nullptr) << "no cell editor opened";
    typeText(editor, text.mid(1));
    QTest::keyClick(editor, Qt::Key_Return);
}

TEST_F(MessagesTest, OneStoreSendsByKeysAndTheOtherReadsAndDeletes)
{
    {
        // Lives in its own block so that the sending screen is destroyed before the other store
        // signs on.
        Shown<TPOS1160MForm> send(services());
        EXPECT_EQ(send->windowTitle(), QStringLiteral("메세지 보내기 [ POS1160M ]"));
        auto* date = send.child<DateEdit>("sendDate");
        auto* recipient = send.child<QComboBox>("recipient");
        auto* grid = send.child<TXStrGrid>("lines");
        EXPECT_EQ(date->value(), QStringLiteral("20261215"));
        EXPECT_EQ(recipient->currentText(), QStringLiteral("C0000:본사"));

        // Enter walks through the screen: from the date to the recipient, then to the first line
        // of the grid.
        QTest::keyClick(date, Qt::Key_Return);
        ASSERT_TRUE(recipient->hasFocus());
        recipient->setCurrentIndex(recipient->findText(QStringLiteral("A1002:신세계강남")));
        QTest::keyClick(recipient, Qt::Key_Return);
        ASSERT_TRUE(grid->hasFocus());
        EXPECT_EQ(grid->gridRow(), 1);

        typeLine(grid, QStringLiteral("size 100 two pcs"));
        EXPECT_EQ(grid->cell(1, 1), QStringLiteral("SIZE 100 TWO PCS")); // letters upper-cased
        EXPECT_EQ(grid->gridRowCount(), 3);
        EXPECT_EQ(grid->cell(2, 0), QStringLiteral("2"));
        EXPECT_EQ(grid->gridRow(), 2);
        // 21 syllables: refused, the line emptied, the cursor stays.
        typeLine(grid, QStringLiteral("가나다라마바사아자차카타파하가나다라마바사"));
        EXPECT_EQ(messages().last().text, QStringLiteral(" 입력한 내용이 너무 많습니다...."));
        EXPECT_EQ(grid->cell(2, 1), QString());
        EXPECT_EQ(grid->gridRow(), 2);
        // The same text one syllable shorter is exactly 40 bytes. It is accepted in the line that
        // was just refused, and a fourth row appears.
        typeLine(grid, QStringLiteral("가나다라마바사아자차카타파하가나다라마바"));
        EXPECT_EQ(grid->gridRowCount(), 4);

        messages().clear();
        QTest::mouseClick(send.child<QPushButton>("saveButton"), Qt::LeftButton);
        EXPECT_EQ(messages().last().text, QStringLiteral(" 저장이 완료 되었습니다....."));
        // Reset: head office selected, one empty line, the date kept and focused.
        EXPECT_EQ(recipient->currentIndex(), 0);
        EXPECT_EQ(grid->gridRowCount(), 2);
        EXPECT_TRUE(grid->cell(1, 1).isEmpty());
        EXPECT_TRUE(date->hasFocus());
        EXPECT_EQ(date->value(), QStringLiteral("20261215"));
    }
    // The empty line left waiting at the end of the grid is saved too, as row 3.
    EXPECT_EQ(stored(kToA1002),
              (QStringList{"1:SIZE 100 TWO PCS", "2:가나다라마바사아자차카타파하가나다라마바", "3:"}));

    // Signed on as the other store, under its own login.
    signOnAs(QStringLiteral("A1002"));
    // Set before the inbox screen is built. The list runs from its date on, so the message of
    // 20261212 shows only when that date is no later; from 20261215 it would be missing.
    context().WorkDate = QStringLiteral("20261210");
    addMessage("C0000", "20261212", "A1002", {"본사 알림"});
    messages().clear();
    Shown<TPOS1170MForm> inbox(services());
    EXPECT_EQ(inbox->windowTitle(), QStringLiteral("받은 메세지 확인 [ POS1170M ]"));
    auto* date = inbox.child<DateEdit>("fromDate");
    auto* list = inbox.child<TXStrGrid>("received");
    auto* lines = inbox.child<TXStrGrid>("messageLines");
    QTest::keyClick(date, Qt::Key_Return);
    // The heading and two messages, the older one first although it was inserted last.
    ASSERT_EQ(list->gridRowCount(), 3);
    EXPECT_EQ(rowTexts(list, 1), (QStringList{"1", "20261212", "C0000:본사"}));
    EXPECT_EQ(rowTexts(list, 2), (QStringList{"2", "20261215", "A1001:롯데본점"}));
    EXPECT_TRUE(list->hasFocus());

    list->setCurrent(2, 1);
    QTest::keyClick(list, Qt::Key_Return);
    // The heading and three lines: the empty third line comes through to the reader and keeps its
    // number.
    ASSERT_EQ(lines->gridRowCount(), 4);
    EXPECT_EQ(lines->cell(1, 1), QStringLiteral("SIZE 100 TWO PCS"));
    EXPECT_EQ(lines->cell(3, 0), QStringLiteral("3"));

    // "No" keeps the message; "Yes" deletes it and lists again.
    list->setCurrent(2, 1);
    // Answers "No" to one question only. The second click sets no answer and is expected to
    // delete, so the recorder answers "Yes" unless told otherwise.
    messages().answer(false);
    QTest::mouseClick(inbox.child<QPushButton>("deleteButton"), Qt::LeftButton);
    EXPECT_EQ(messages().last().text, QStringLiteral("데이타를 삭제하시겠습니까?(Y/N)"));
    EXPECT_EQ(messages().last().caption, QStringLiteral("삭제 여부"));
    // stored() also expects state "0" here, so a declined delete must leave the rows unmarked as
    // well as present.
    EXPECT_EQ(stored(kToA1002).size(), 3);
    list->setCurrent(2, 1);
    QTest::mouseClick(inbox.child<QPushButton>("deleteButton"), Qt::LeftButton);
    // The recipient's delete leaves the sender's message as it was, only
    // dismissed from this inbox.
    EXPECT_EQ(stored(kToA1002, "9").size(), 3);
    // The heading and head office's message remain. The dismissed message is gone from the list,
    // and the lines shown for it are cleared below.
    ASSERT_EQ(list->gridRowCount(), 2);
    EXPECT_EQ(list->cell(1, 2), QStringLiteral("C0000:본사"));
    EXPECT_TRUE(lines->cell(1, 1).isEmpty());
}

} // namespace
