// The report screen shape through the daily settlement screen: opening,
// Enter and "  조회" run the inquiry, the wait panel, the no-data and error
// messages, "  종료".
#include "SettlementFixture.h"

#include "reports/ReportForm.h"
#include "reports/SheetView.h"
#include "reports/TPOS2010RFORM.h"

#include "app/Widgets.h"

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace pos::db;
using namespace pos::app;
using namespace pos::reports;

namespace {

class ReportScreenTest : public SettlementTest
{
protected:
    // A missing child is reported here by name but still returned as null, so a caller that goes
    // on to use the pointer must check it, as the first test does.
    template <typename T> static T* child(QWidget* form, const char* name)
    {
        T* w = form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
};

TEST_F(ReportScreenTest, SettlementScreenRunsOnEnterAndOnInquire)
{
    loadFullDay();
    // On the heap because closing the screen deletes it; the guarded pointer then turns null,
    // which the end of the test checks.
    QPointer<TPOS2010RFORM> form = new TPOS2010RFORM(services());
    form->show();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("일일 매장 정산서 [ POS2010R ]"));
    auto* date = child<DateEdit>(form, "dateBox");
    auto* inquire = child<QPushButton>(form, "inquireButton");
    auto* close = child<QPushButton>(form, "closeButton");
    ASSERT_TRUE(date && inquire && close);
    EXPECT_EQ(date->value(), QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    EXPECT_EQ(inquire->text(), QStringLiteral("  조회"));
    EXPECT_EQ(close->text(), QStringLiteral("  종료"));
    EXPECT_EQ(date->accessibleName(), child<QLabel>(form, "dateLabel")->text());
    EXPECT_FALSE(child<QLabel>(form, "statusLine")->isVisible()) << "the settlement has no status line";
    // The template is on screen before any inquiry.
    SheetTableModel* table = form->sheetView()->table();
    // The model counts from 0, so (14, 3) is cell D15.
    EXPECT_EQ(table->data(table->index(14, 3)).toString(), QStringLiteral("당일재고"));

    date->setValue(kDay);
    date->setFocus();
    QTest::keyClick(date, Qt::Key_Return);
    EXPECT_FALSE(form->waitPanel()->isVisible());
    // The text after << is evaluated on failure only, so last() is not called on an empty list.
    EXPECT_TRUE(messages().empty()) << messages().last().text.toStdString();
    EXPECT_EQ(table->data(table->index(1, 1)).toString(), QStringLiteral("4")) << "B2 shown without waiting";
    EXPECT_EQ(table->data(table->index(14, 5)).toString(), QStringLiteral("3,765,000"));
    // Focus moves to the sheet after the inquiry. Where the platform gives no window the focus,
    // the second half lets the check pass.
    EXPECT_TRUE(form->sheetView()->hasFocus() || !QApplication::focusWindow());

    date->setValue(QStringLiteral("20261220"));
    QTest::mouseClick(inquire, Qt::LeftButton);
    // B2 held 4 for the day before. It has to be blank now, so an inquiry clears the previous
    // result and does not just write over it.
    EXPECT_EQ(table->data(table->index(1, 1)).toString(), QString());
    EXPECT_EQ(table->data(table->index(10, 1)).toString(), QStringLiteral("76"));

    QTemporaryDir dir;
    QString error;
    EXPECT_TRUE(form->exportTo(dir.filePath(QStringLiteral("s.csv")), &error)) << error.toStdString();

    QTest::mouseClick(close, Qt::LeftButton);
    // Closing only posts the deletion, and no event loop runs here to carry it out, so the posted
    // event is sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull()) << "  종료 closes and frees the screen";
}

TEST_F(ReportScreenTest, DatabaseErrorIsShownAndTheWaitPanelGoes)
{
    // Makes the settlement's query fail; the dropped table's name is looked for in the message
    // below.
    execSql(QStringLiteral("DROP TABLE 판매결재"));
    TPOS2010RFORM form(services());
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.dateBox()->setValue(kDay);
    // Called directly on a form that is never shown, because Enter and the button give no outcome
    // to compare.
    const ReportOutcome outcome = form.inquire();
    EXPECT_EQ(outcome.status, ReportOutcome::Status::Failed);
    EXPECT_FALSE(form.waitPanel()->isVisible());
    // Fatal, since last() below needs a message to read.
    ASSERT_EQ(messages().count(), 1);
    EXPECT_EQ(messages().last().kind, QStringLiteral("error"));
    EXPECT_EQ(messages().last().caption, QStringLiteral("오류"));
    EXPECT_TRUE(messages().last().text.contains(QStringLiteral("판매결재")))
        << messages().last().text.toStdString();
}

// A report that finds nothing, for the shared no-data message.
class EmptyReport : public ReportBuilder
{
public:
    void setupTemplate(SheetModel& sheet) const override
    {
        sheet.setColumnHeading(1, QStringLiteral("일자"));
    }
    ReportOutcome build(Session&, const ReportParams& params, SheetModel& sheet) override
    {
        // Keeps what the screen passed in, so the test can compare the date and store that
        // arrived.
        seen = params;
        sheet.reset();
        return ReportOutcome::noData();
    }
    ReportParams seen;
};

TEST_F(ReportScreenTest, NoDataMessageOfTheSharedShape)
{
    auto builder = std::make_unique<EmptyReport>();
    // Taken before the builder is moved into the form, which owns it from then on. The pointer is
    // good as long as the form lives.
    EmptyReport* report = builder.get();
    ReportForm form(services(),
                    ReportScreen{QStringLiteral("POS2020R"), QStringLiteral("월 판매현황 [ POS2020R ]"),
                                 QStringLiteral("매출일자"), ReportDateKind::Month, true,
                                 QStringLiteral("  ==>  일자를 더블클릭하면 상세 자료를  보실 수 있습니다.")},
                    std::move(builder));
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.show();
    // A screen of the Month kind opens on the current month, six digits without a day.
    EXPECT_EQ(form.dateBox()->value(), QDate::currentDate().toString(QStringLiteral("yyyyMM")));
    // Visible because this screen was given a status text, unlike the settlement screen.
    EXPECT_TRUE(form.statusLine()->isVisible());
    form.dateBox()->setValue(QStringLiteral("202612"));
    QTest::keyClick(form.dateBox(), Qt::Key_Return);
    EXPECT_EQ(report->seen.date, QStringLiteral("202612"));
    EXPECT_EQ(report->seen.storeCode, QStringLiteral("A1001"));
    EXPECT_FALSE(form.waitPanel()->isVisible());
    ASSERT_EQ(messages().count(), 1);
    EXPECT_EQ(messages().last().kind, QStringLiteral("error"));
    EXPECT_EQ(messages().last().text, QStringLiteral("[*] 자료가 존재하지 않습니다........"));
    EXPECT_EQ(messages().last().caption, QStringLiteral("오류"));
}

} // namespace
