/*
 * Runs the customer registration screen: a list of customers on top, entry boxes below, and
 * commands to register, delete and make a new code. The registry loads m_entries, whose order
 * matches the table rows. Selecting a row goes through showRow, which logs the access before it
 * fills the boxes and the consent answers. On the way back, record() reads the boxes into a
 * CustomerRecord, registerCustomer checks and saves it, and the list is loaded again before
 * moveToCode picks a row. One m_cipher serves the registry, the resident number box and the masked
 * list column. An event filter sees keys and focus changes before the boxes do and drives Enter,
 * the function keys, default values and postcode lookup.
 */
#include "customers/TZZ00130AForm.h"

#include "app/AppServices.h"
#include "app/CustomerAccess.h"
#include "app/KoreanFormats.h"
#include "app/Widgets.h"
#include "customers/CustomerPrivacy.h"
#include "customers/ResidentNumberEdit.h"
#include "db/CustomerConsent.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace pos::db;
using namespace pos::app;

namespace pos::customers {

namespace {

const QString kAmountFormat = QStringLiteral("#,0");
const QString kScreenId = QStringLiteral("ZZ00130A");
// Zero-based position of 주민등록번호 in kListHeadings. buildBoxes hides the column by this number, so
// it has to change whenever that heading moves.
const int kResidentColumn = 3;

// The order and count must match the cells array in loadList, where the text for heading i is
// cells[i]. Both have 14 entries, and the table takes its column count from here.
const char* const kListHeadings[] = {"고객코드", "성명",         "구매금액", "주민등록번호",  "성별",
                                     "생년월일", "생일구분",     "DM발송지", "이동전화번호",  "거래처명",
                                     "고객등급", "직장전화번호", "직장명",   "E-Mail Address"};

// The code part of a combo item ("0:남" gives "0"); empty when nothing is selected.
QString comboCode(const QComboBox* combo)
{
    // An empty combo has index -1. Returning an empty code lets callers treat "nothing chosen" as
    // a value of its own, as updateMailChoice does when postal consent is unanswered.
    if (combo->currentIndex() < 0)
        return QString();
    // Takes the text before the first colon, so "9:임의탈퇴 " gives "9". An item without a colon comes
    // back whole, apart from spaces at its ends.
    return combo->currentText().section(QLatin1Char(':'), 0, 0).trimmed();
}

// Shows a stored code in a combo; a code no item has leaves the combo empty
// rather than showing the customer before.
void showCode(QComboBox* combo, const QString& code)
{
    combo->setCurrentIndex(-1);
    SelectComboByCode(combo, code);
}

// Tells a move by the clerk from focus that merely comes and goes with a window or a popup.
// Closing a message window gives focus back with ActiveWindowFocusReason, which would otherwise
// count as entering the box again and could repeat its warning. Opening a combo's list takes focus
// with PopupFocusReason, which would otherwise fill in the default for leaving the box before the
// clerk has picked anything.
bool userFocusReason(const QEvent* event)
{
    const Qt::FocusReason r = static_cast<const QFocusEvent*>(event)->reason();
    return r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason;
}

template <typename Box> Box* namedBox(QWidget* parent, const QString& name)
{
    auto* box = new Box(parent);
    box->setObjectName(name);
    return box;
}

// Both codes count as withdrawn, so going from "1" to "9" is no new withdrawal and
// registerCustomer does not ask for confirmation again. An empty status, as after clearBoxes,
// counts as not withdrawn.
bool isWithdrawn(const QString& status)
{
    return status == QLatin1String("1") || status == QLatin1String("9");
}

} // namespace

// The steps depend on their order. The boxes must exist before the key is handed to the resident
// box and before the combos are filled, and the key must be loaded before loadList masks the
// stored numbers with it. The registry receives only the address of m_cipher here, so a key
// assigned to that same object later still reaches it.
TZZ00130AForm::TZZ00130AForm(AppServices& services, QWidget* parent)
    : QWidget(parent), m_services(services),
      m_registry(services.session, services.context.StoreCode, &m_cipher)
{
    setObjectName(QStringLiteral("TZZ00130AForm"));
    setWindowTitle(QStringLiteral("[ZZ00130A] 코드관리 -> 고객 등록"));
    // Qt deletes the form once a close is accepted, so it has to be created with new and not used
    // by its creator after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 700);
    m_residentNumbers = m_services.settings.residentNumbers;
    // The registry and the screen work from the same setting, so both agree on whether resident
    // numbers are handled at all.
    m_registry.setResidentNumbers(m_residentNumbers);
    buildBoxes();
    if (m_residentNumbers)
        loadResidentKey();

    // Opening: the operator id, today, the two combos filled from the
    // database, the signed-on store shown, the column upgrade, the list.
    m_operatorId = ReadOperatorId(m_services.settings.operatorIniPath);
    // A failed read is reported and the form still opens, with m_today as the registry left it.
    // That date later goes into consent answers, default dates and the check whether a consent is
    // in force.
    if (!m_registry.today(&m_today))
        readError(m_registry.lastError());
    // A starting value for an empty list. When there is a first customer, moveToCode below
    // replaces it with that customer's own date.
    m_joinDate->setValue(m_today);
    QStringList items;
    if (m_registry.storeItems(&items))
        m_mainStore->addItems(items);
    else
        readError(m_registry.lastError());
    if (m_registry.jobItems(&items))
        m_job->addItems(items);
    else
        readError(m_registry.lastError());
    m_mainStore->setEditText(m_services.context.StoreCode);
    SelectComboByText(m_mainStore);
    loadList();
    // The first customer, if any, fills the boxes.
    if (!m_entries.isEmpty())
        moveToCode(m_entries.first().record.code);
    // With no customers there is no row to work on, so the clerk starts at the button that makes a
    // new code. This is tested again after moveToCode rather than joined to the test above because
    // the focus is set in both cases.
    if (m_entries.isEmpty())
        m_newCode->setFocus();
    else
        m_list->setFocus();
}

// Builds the widgets, lays them out, and only then sets the tab order, the column map, the signals
// and the event filter, since each of those needs the boxes to exist. The grid holds three pairs
// of caption and box per row, in columns 0/1, 2/3 and 4/5.
void TZZ00130AForm::buildBoxes()
{
    auto* commands = new QHBoxLayout;
    m_register = new QPushButton(QStringLiteral("등록[F3]"), this);
    m_register->setObjectName(QStringLiteral("registerButton"));
    m_delete = new QPushButton(QStringLiteral("삭제[F4]"), this);
    m_delete->setObjectName(QStringLiteral("deleteButton"));
    m_close = new QPushButton(QStringLiteral("종료[F9]"), this);
    m_close->setObjectName(QStringLiteral("closeButton"));
    commands->addStretch(1);
    for (QPushButton* b : {m_register, m_delete, m_close}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
        commands->addWidget(b);
    }

    m_list = new QTableWidget(this);
    m_list->setObjectName(QStringLiteral("customerList"));
    m_list->setAccessibleName(QStringLiteral("고객 목록"));
    m_list->setColumnCount(static_cast<int>(std::size(kListHeadings)));
    QStringList headings;
    for (const char* h : kListHeadings)
        headings << QString::fromUtf8(h);
    m_list->setHorizontalHeaderLabels(headings);
    m_list->verticalHeader()->setDefaultSectionSize(22);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setMinimumHeight(190);
    // The column is hidden rather than left out, so the positions of the columns after it stay the
    // same whether or not resident numbers are handled.
    m_list->setColumnHidden(kResidentColumn, !m_residentNumbers);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    // Puts the caption at col and the box at col + 1. The span applies to the box alone: E-Mail
    // with col 0 and span 5 fills columns 1 to 5.
    auto place = [this, grid](const char* caption, QWidget* box, int row, int col, int span = 1) {
        auto* label = new QLabel(QString::fromUtf8(caption), this);
        SetCaption(label, box);
        grid->addWidget(label, row, col);
        grid->addWidget(box, row, col + 1, 1, span);
    };
    auto combo = [this](const char* name, std::initializer_list<const char*> itemTexts) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        for (const char* t : itemTexts)
            c->addItem(QString::fromUtf8(t));
        return c;
    };
    // A date box that checks its value when the clerk leaves it and reports through the form's
    // messages, so the messages object must outlive the box.
    auto date = [this](const char* name) {
        auto* d = new DateEdit(this, DateEdit::Kind::Day, QLatin1Char('-'));
        d->setObjectName(QString::fromLatin1(name));
        d->setCheckOnLeave(&m_services.messages);
        return d;
    };
    auto text = [this](const char* name, int maxLength) {
        auto* t = new QLineEdit(this);
        t->setObjectName(QString::fromLatin1(name));
        t->setMaxLength(maxLength);
        return t;
    };

    auto* codeRow = new QWidget(this);
    auto* codeLayout = new QHBoxLayout(codeRow);
    codeLayout->setContentsMargins(0, 0, 0, 0);
    m_code = new UpperLineEdit(codeRow);
    m_code->setObjectName(QStringLiteral("customerCode"));
    // The code is never typed. It comes from a listed customer through fillBoxes or from the
    // registry through newCode.
    m_code->setReadOnly(true);
    m_code->setMaxLength(10);
    m_newCode = new QToolButton(codeRow);
    m_newCode->setObjectName(QStringLiteral("newCodeButton"));
    m_newCode->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    m_newCode->setAccessibleName(QStringLiteral("신규"));
    m_newCode->setToolTip(QStringLiteral("신규"));
    m_newCode->setFocusPolicy(Qt::StrongFocus);
    codeLayout->addWidget(m_code, 1);
    codeLayout->addWidget(m_newCode);
    auto* codeLabel = new QLabel(QStringLiteral("고객코드"), this);
    SetCaption(codeLabel, m_code);
    grid->addWidget(codeLabel, 0, 0);
    grid->addWidget(codeRow, 0, 1);

    m_name = text("name", 20);
    place("성명", m_name, 0, 2);
    m_resident = new ResidentNumberEdit(this);
    m_resident->setObjectName(QStringLiteral("residentNumber"));
    place("주민번호", m_resident, 0, 4);
    // place() keeps no pointer to the caption it makes, so the label is fetched back from the cell
    // it was put in. The row and column here must stay the same as in the call above, or another
    // widget, or none, is hidden with the box.
    m_residentLabel = qobject_cast<QLabel*>(grid->itemAtPosition(0, 4)->widget());
    // Without a legal basis no resident number is asked for.
    m_residentLabel->setVisible(m_residentNumbers);
    m_resident->setVisible(m_residentNumbers);

    m_mainStore = new QComboBox(this);
    m_mainStore->setObjectName(QStringLiteral("mainStore"));
    // Editable so that the store code can be shown as text even when no item matches it, and
    // disabled so that the clerk cannot change it. record() takes the store from the session
    // context and not from this box.
    m_mainStore->setEditable(true);
    m_mainStore->setEnabled(false);
    place("주거래매장", m_mainStore, 1, 0);
    m_amount = new QLineEdit(this);
    m_amount->setObjectName(QStringLiteral("purchaseAmount"));
    m_amount->setAlignment(Qt::AlignRight);
    // Allows one leading minus and up to 18 digits and commas together. "-1,234,567" passes with 9
    // characters after the sign. The commas use up the limit too, so a grouped number can hold
    // fewer digits than 18.
    m_amount->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9,]{0,18}")), m_amount));
    place("구매금액", m_amount, 1, 2);
    // The part before the colon is what is stored and compared. isWithdrawn and leaveDateEntered
    // test these codes, so a new status has to be considered in both.
    m_status = combo("status", {"0:가입", "1:탈퇴", "9:임의탈퇴 "});
    place("고객상태", m_status, 1, 4);

    m_joinDate = date("joinDate");
    place("가입일자", m_joinDate, 2, 0);
    m_leaveDate = date("leaveDate");
    place("탈퇴일자", m_leaveDate, 2, 2);
    m_sex = combo("sex", {"0:남", "1:여"});
    place("성 별", m_sex, 2, 4);

    m_birthDate = date("birthDate");
    place("생년월일", m_birthDate, 3, 0);
    m_birthCalendar = combo("birthCalendar", {"0:양력", "1:음력"});
    m_birthCalendar->setAccessibleDescription(QStringLiteral("생일 양력, 음력"));
    place("구분", m_birthCalendar, 3, 2);
    m_grade = combo("grade", {"A:등급", "B:등급", "C:등급", "D:등급", "E:등급", "F:등급"});
    place("고객등급", m_grade, 3, 4);

    m_weddingDate = date("weddingDate");
    place("결혼일자", m_weddingDate, 4, 0);
    m_spouseName = text("spouseName", 20);
    place("배우자성명", m_spouseName, 4, 2);
    m_spouseBirthDate = date("spouseBirthDate");
    place("배우자생년월일", m_spouseBirthDate, 4, 4);

    m_spouseCalendar = combo("spouseCalendar", {"0:양력", "1:음력"});
    m_spouseCalendar->setAccessibleDescription(QStringLiteral("배우자 생일 양력, 음력"));
    place("구분", m_spouseCalendar, 5, 0);
    m_mailTo = combo("mailTo", {"0:자택발송", "1:직장발송", "2:미발송"});
    place("DM발송지", m_mailTo, 5, 2);
    m_homePhone = namedBox<PhoneEdit>(this, QStringLiteral("homePhone"));
    place("자택전화번호", m_homePhone, 5, 4);

    m_mobilePhone = namedBox<PhoneEdit>(this, QStringLiteral("mobilePhone"));
    place("이동전화번호", m_mobilePhone, 6, 0);
    m_job = new QComboBox(this);
    m_job->setObjectName(QStringLiteral("job"));
    place("고객직업", m_job, 6, 2);
    m_workplace = text("workplace", 20);
    place("직장명", m_workplace, 6, 4);

    m_workPhone = namedBox<PhoneEdit>(this, QStringLiteral("workPhone"));
    place("직장전화번호", m_workPhone, 7, 0);
    m_size = text("sizeCode", 4);
    place("SIZE", m_size, 7, 2);

    // Makes one address row and hands the three boxes back through the pointers. The first line is
    // read-only and takes no focus because its text comes from the postcode table or the stored
    // customer. The second line is where the clerk types, either a place name to search for or the
    // rest of the address.
    auto address = [this, grid](const char* caption, const char* prefix, int row, PostcodeEdit** postcode,
                                QLineEdit** line1, QLineEdit** line2) {
        const QString p = QString::fromLatin1(prefix);
        *postcode = namedBox<PostcodeEdit>(this, p + QStringLiteral("Postcode"));
        (*postcode)->setFixedWidth(70);
        *line1 = new QLineEdit(this);
        (*line1)->setObjectName(p + QStringLiteral("Address1"));
        (*line1)->setReadOnly(true);
        (*line1)->setFocusPolicy(Qt::NoFocus);
        (*line1)->setAccessibleName(QString::fromUtf8(caption) + QStringLiteral(" 1"));
        *line2 = new QLineEdit(this);
        (*line2)->setObjectName(p + QStringLiteral("Address2"));
        (*line2)->setMaxLength(50);
        (*line2)->setAccessibleName(QString::fromUtf8(caption) + QStringLiteral(" 2"));
        auto* label = new QLabel(QString::fromUtf8(caption), this);
        SetCaption(label, *postcode);
        auto* line = new QHBoxLayout;
        line->addWidget(*postcode);
        line->addWidget(*line1, 1);
        line->addWidget(*line2, 1);
        grid->addWidget(label, row, 0);
        grid->addLayout(line, row, 1, 1, 5);
    };
    address("자택주소", "home", 8, &m_homePostcode, &m_homeAddress1, &m_homeAddress2);
    address("직장주소", "work", 9, &m_workPostcode, &m_workAddress1, &m_workAddress2);

    // Takes grid rows 10 and 11, which is why E-Mail starts at row 12. It has to come after
    // m_mailTo is made, since changing the postal consent works on that combo, and before the tab
    // order below, which reads the consent boxes.
    buildConsents(grid, 10);
    m_email = text("email", 70);
    place("E-Mail ", m_email, 12, 0, 5);
    m_remark = text("remark", 70);
    place("비   고", m_remark, 13, 0, 5);
    for (int c : {1, 3, 5})
        grid->setColumnStretch(c, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(commands);
    layout->addWidget(m_list, 1);
    layout->addLayout(grid);

    // The postcode pick list floats over the address it serves.
    m_postcodeList = new QTableWidget(this);
    // The list is a child of the form but in no layout, so it covers other boxes instead of moving
    // them. searchPostcode gives it its place and size each time it is shown.
    m_postcodeList->setObjectName(QStringLiteral("postcodeList"));
    m_postcodeList->setAccessibleName(QStringLiteral("우편번호 선택"));
    m_postcodeList->setColumnCount(5);
    m_postcodeList->setHorizontalHeaderLabels({"우편번호", "대도시도", "시구읍", "동면", "비고"});
    // There are four widths for five columns. The remark column keeps the default width, and the
    // loop must not run past the fourth entry.
    const int widths[] = {60, 120, 250, 400};
    for (int c = 0; c < 4; ++c)
        m_postcodeList->setColumnWidth(c, widths[c]);
    m_postcodeList->verticalHeader()->hide();
    m_postcodeList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_postcodeList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_postcodeList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_postcodeList->hide();

    // Entry order: the boxes as the clerk fills them in.
    const QList<QWidget*> order = {m_list,
                                   m_code,
                                   m_newCode,
                                   m_name,
                                   m_resident,
                                   m_amount,
                                   m_status,
                                   m_joinDate,
                                   m_leaveDate,
                                   m_sex,
                                   m_birthDate,
                                   m_birthCalendar,
                                   m_grade,
                                   m_weddingDate,
                                   m_spouseName,
                                   m_spouseBirthDate,
                                   m_spouseCalendar,
                                   m_mailTo,
                                   m_homePhone,
                                   m_mobilePhone,
                                   m_job,
                                   m_workplace,
                                   m_workPhone,
                                   m_size,
                                   m_homePostcode,
                                   m_homeAddress2,
                                   m_workPostcode,
                                   m_workAddress2,
                                   m_consentRows[0].answer,
                                   m_consentRows[1].answer,
                                   m_consentRows[2].answer,
                                   m_consentMethod,
                                   m_email,
                                   m_remark,
                                   m_register,
                                   m_delete,
                                   m_close};
    // Chains each box to the one before it in the list, so one position in the list sets both
    // neighbours. Enter follows the same chain, because enterStep moves by focusNextPrevChild.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Maps the column name in a CustomerInputProblem to the box that can mend it. The keys must be
    // spelled exactly as CheckCustomerInput reports them. A name not found here gives a null
    // pointer, and registerCustomer then shows the message without moving the focus. An address
    // points to its second line because the first takes no focus.
    m_boxOf = {{QStringLiteral("고객코드"), m_newCode},
               {QStringLiteral("성명"), m_name},
               {QStringLiteral("성별"), m_sex},
               {QStringLiteral("주민등록번호"), m_resident},
               {QStringLiteral("가입일자"), m_joinDate},
               {QStringLiteral("탈퇴일자"), m_leaveDate},
               {QStringLiteral("생년월일"), m_birthDate},
               {QStringLiteral("결혼일자"), m_weddingDate},
               {QStringLiteral("배우자생년월일"), m_spouseBirthDate},
               {QStringLiteral("배우자성명"), m_spouseName},
               {QStringLiteral("직장명"), m_workplace},
               {QStringLiteral("SIZE"), m_size},
               {QStringLiteral("자택주소"), m_homeAddress2},
               {QStringLiteral("직장주소"), m_workAddress2},
               {QStringLiteral("자택전화번호"), m_homePhone},
               {QStringLiteral("이동전화번호"), m_mobilePhone},
               {QStringLiteral("직장전화번호"), m_workPhone},
               {QStringLiteral("자택우편번호"), m_homePostcode},
               {QStringLiteral("직장우편번호"), m_workPostcode},
               {QStringLiteral("E-Mail"), m_email},
               {QStringLiteral("비고"), m_remark}};

    connect(m_register, &QPushButton::clicked, this, &TZZ00130AForm::registerCustomer);
    connect(m_delete, &QPushButton::clicked, this, &TZZ00130AForm::deleteCustomer);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_newCode, &QToolButton::clicked, this, &TZZ00130AForm::newCode);
    // Moving between cells of one row is ignored, and so are changes made while m_loading is set.
    // Without that flag, emptying or refilling the table would run showRow in the middle of a
    // load, with rows and m_entries out of step.
    connect(m_list, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        if (!m_loading && row != previous)
            showRow(row);
    });
    connect(m_postcodeList, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { takePostcode(row); });

    // Every key reaches the form before the box that has the focus.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

// --- consents --------------------------------------------------------------------------

void TZZ00130AForm::buildConsents(QGridLayout* grid, int row)
{
    auto* line = new QGridLayout;
    line->setHorizontalSpacing(6);
    int col = 0;
    // One pair of columns for each channel, with the state of the last answer under the pair. The
    // code elsewhere uses rows 0 to 2 of m_consentRows directly, so at least three channels are
    // needed.
    for (const ConsentChannel& channel : ConsentChannels()) {
        ConsentRow r;
        r.channel = channel.code;
        r.answer = new QComboBox(this);
        r.answer->setObjectName(QStringLiteral("consent") + channel.code);
        r.answer->addItems({QStringLiteral("1:동의"), QStringLiteral("0:거부")});
        // No answer is selected until the customer has given one, so that a save cannot record an
        // agreement nobody chose.
        r.answer->setCurrentIndex(-1);
        auto* label = new QLabel(channel.caption + QStringLiteral(" 수신"), this);
        SetCaption(label, r.answer);
        r.status = new QLabel(QStringLiteral("응답 없음"), this);
        r.status->setObjectName(QStringLiteral("consentStatus") + channel.code);
        r.status->setAccessibleName(r.status->text());
        line->addWidget(label, 0, col);
        line->addWidget(r.answer, 0, col + 1);
        line->addWidget(r.status, 1, col, 1, 2);
        col += 2;
        m_consentRows << r;
    }
    m_consentMethod = new QComboBox(this);
    m_consentMethod->setObjectName(QStringLiteral("consentMethod"));
    m_consentMethod->addItems({QStringLiteral("1:매장 단말기"), QStringLiteral("2:서면 동의서")});
    auto* methodLabel = new QLabel(QStringLiteral("동의방법"), this);
    SetCaption(methodLabel, m_consentMethod);
    line->addWidget(methodLabel, 0, col);
    line->addWidget(m_consentMethod, 0, col + 1);
    // The boxes stand in the odd columns and the captions in the even ones. With three channels
    // col is 6 here, so columns 1, 3, 5 and 7 stretch, the last being the consent method.
    for (int c = 1; c <= col + 1; c += 2)
        line->setColumnStretch(c, 1);
    auto* caption = new QLabel(QStringLiteral("수신동의"), this);
    grid->addWidget(caption, row, 0);
    grid->addLayout(line, row, 1, 2, 5);
    // Row 0 is taken to be postal mail, here and in updateMailChoice. ConsentChannels() must
    // therefore keep that channel first, or the mailing choice would follow another consent.
    connect(m_consentRows[0].answer, &QComboBox::currentIndexChanged, this, [this] { updateMailChoice(); });
}

// Shows the last answer for each channel and remembers the selected index, which consentAnswers
// compares with later. A channel missing from the map is shown as unanswered. Call it after the
// mailing choice has been set, because its last step may change that choice to no mailing.
void TZZ00130AForm::showConsents(const QHash<QString, ConsentAnswer>& latest)
{
    for (ConsentRow& r : m_consentRows) {
        const auto it = latest.constFind(r.channel);
        QString status = QStringLiteral("응답 없음");
        int index = -1;
        if (it != latest.constEnd()) {
            const QString how =
                it->method == kConsentOnForm ? QStringLiteral("서면") : QStringLiteral("매장");
            status = ConsentText(*it) + QStringLiteral(" (%1)").arg(how);
            if (!it->agreed) {
                // The index is the place in the combo and not the code: item 0 is "1:동의" and item
                // 1 is "0:거부". A refusal does not expire here, so it is shown as given whatever
                // its date.
                index = 1;
            } else if (ConsentInForce(*it, m_today)) {
                index = 0;
                const QDate until = QDate::fromString(ConsentExpiry(it->date), QStringLiteral("yyyyMMdd"));
                status += QStringLiteral(" · %1까지").arg(until.toString(QStringLiteral("yyyy-MM-dd")));
            } else {
                // An agreement two years old holds no more: it is asked again.
                status += QStringLiteral(" · 2년 경과, 다시 확인하십시오");
            }
        }
        // An agreement that has run out leaves -1 here. If the customer agrees again, index 0
        // differs from -1 and a new answer with today's date is saved.
        r.shownIndex = index;
        r.answer->setCurrentIndex(index);
        r.status->setText(status);
        r.status->setAccessibleName(status);
    }
    m_consentMethod->setCurrentIndex(0);
    // Called directly because the combo sends no signal when its index stays the same. Going from
    // one customer without postal consent to another would otherwise leave the second one's stored
    // mailing choice in place.
    updateMailChoice();
}

// Returns just the answers that differ from what showConsents put up. An agreement shown at index
// 0 and left alone gives nothing, so its date is not renewed by an ordinary save. Switched to
// index 1, it gives a refusal dated today. All answers of one save share the single method box.
QList<ConsentAnswer> TZZ00130AForm::consentAnswers() const
{
    QList<ConsentAnswer> answers;
    for (const ConsentRow& r : m_consentRows) {
        const int index = r.answer->currentIndex();
        if (index < 0 || index == r.shownIndex)
            continue;
        ConsentAnswer a;
        a.channel = r.channel;
        a.agreed = comboCode(r.answer) == QLatin1String("1");
        a.date = m_today;
        a.method = comboCode(m_consentMethod);
        answers << a;
    }
    return answers;
}

// Keeps the mailing choice in line with the postal consent currently in the combo, saved or not.
// An unanswered consent counts like a refusal.
void TZZ00130AForm::updateMailChoice()
{
    // Home and office are offered only while the customer agrees to postal DM.
    const bool agreed = comboCode(m_consentRows[0].answer) == QLatin1String("1");
    // Single items can be disabled through QStandardItemModel, the model a QComboBox has by
    // default. With another model the cast gives null and the loop is skipped, while the choice
    // below is still forced.
    auto* model = qobject_cast<QStandardItemModel*>(m_mailTo->model());
    for (int i = 0; model && i < model->rowCount(); ++i)
        if (model->item(i)->text().startsWith(QLatin1Char('0')) ||
            model->item(i)->text().startsWith(QLatin1Char('1')))
            model->item(i)->setEnabled(agreed);
    // Disabling an item does not unselect it, so a home or office choice already made is moved to
    // "2:미발송" here.
    if (!agreed)
        SelectComboByCode(m_mailTo, QStringLiteral("2"));
}

// Returns false when the access could not be logged, after telling the clerk why. The caller must
// then show no customer data: loadList empties the list and showRow clears the boxes.
bool TZZ00130AForm::recordShown(const QString& action, const QString& code, int customers)
{
    QString error;
    if (RecordCustomerAccess(m_services, action, kScreenId, code, customers, &error))
        return true;
    m_services.messages.error(CustomerAccessRefusedText(error), QStringLiteral("오류"));
    return false;
}

// --- resident numbers -------------------------------------------------------------------

void TZZ00130AForm::loadResidentKey()
{
    const QString path = m_services.settings.residentKeyFile;
    if (path.isEmpty()) {
        m_keyProblem = kResidentKeyMissing;
    } else {
        QByteArray key;
        QString error;
        if (LoadResidentKey(path, &key, &error))
            m_cipher = ResidentCipher(key);
        else
            m_keyProblem = error + QStringLiteral("\n주민등록번호를 입력하거나 저장할 수 없습니다.");
        key.fill('\0');
    }
    // Set in both cases. With a cipher that has no key the box refuses editing, and
    // residentEntered tells the clerk the reason.
    m_resident->setCipher(&m_cipher);
    m_resident->setAccessibleDescription(m_keyProblem);
    m_resident->setToolTip(m_keyProblem);
}

// Runs when the clerk enters the resident number box, before the box handles the focus itself. A
// missing key is told once per form, while a number that cannot be opened is told on every entry,
// since it concerns the customer now shown.
void TZZ00130AForm::residentEntered()
{
    if (!m_resident->canEdit()) {
        if (!m_keyProblemTold) {
            m_keyProblemTold = true;
            m_services.messages.warning(m_keyProblem, QStringLiteral("오류"));
        }
        return;
    }
    if (m_resident->isUnreadable())
        m_services.messages.warning(
            QStringLiteral("저장된 주민등록번호를 열 수 없습니다 (암호화 키가 다르거나 "
                           "값이 손상되었습니다). 새 번호를 입력하면 바뀌고, 비워 "
                           "두면 저장된 값이 그대로 남습니다."),
            QStringLiteral("확인"));
}

// --- list ------------------------------------------------------------------------------

void TZZ00130AForm::readError(const QString& error)
{
    m_services.messages.error(error, QStringLiteral("오류"));
}

// Reloads the customers without touching the boxes or choosing a row, so callers go on with
// moveToCode or put the boxes back themselves. On any failure both the table and m_entries end up
// empty, and callers can test m_entries alone.
void TZZ00130AForm::loadList()
{
    // Keeps the table's signals from reaching showRow until the rows match m_entries again. Each
    // way out of this method has to reset the flag, or clicking a row would no longer show its
    // customer.
    m_loading = true;
    m_list->setRowCount(0);
    if (!m_registry.loadList(&m_entries)) {
        m_entries.clear();
        m_loading = false;
        readError(m_registry.lastError());
        return;
    }
    // The list shows every customer's name and numbers: it is recorded as one
    // row, and shows nothing when it cannot be.
    ConsentsByCustomer consents;
    QString error;
    if (!LatestConsents(m_services.session, m_services.context.StoreCode, QString(), m_today, &consents,
                        &error) ||
        (!m_entries.isEmpty() &&
         !recordShown(kAccessListed, QString(), static_cast<int>(m_entries.size())))) {
        // An empty error means that recordShown failed, and it has already given its own message.
        // Only a failed read of the consents is still to be reported.
        if (!error.isEmpty())
            readError(error);
        m_entries.clear();
        m_loading = false;
        return;
    }
    // Table row r stands for m_entries[r], and showRow uses the row number as the index. Sorting
    // or filtering the table by itself would show the wrong customer.
    m_list->setRowCount(static_cast<int>(m_entries.size()));
    for (int r = 0; r < m_entries.size(); ++r) {
        const CustomerListEntry& e = m_entries[r];
        const CustomerRecord& c = e.record;
        // Mail goes only where postal DM is agreed.
        const ConsentAnswer mail = consents.value(c.code).value(kConsentMail);
        const QString mailTo = ConsentInForce(mail, m_today) ? e.mailToText : QStringLiteral("미발송");
        const QString cells[] = {
            c.code,
            c.name,
            c.purchaseAmount.format(kAmountFormat),
            m_residentNumbers ? MaskStoredResidentNumber(c.residentNumber, c.code, m_cipher) : QString(),
            e.sexText,
            c.birthDate,
            e.calendarText,
            mailTo,
            MaskPhoneNumber(c.mobilePhone),
            e.storeName,
            c.grade,
            MaskPhoneNumber(c.workPhone),
            c.workplace,
            c.email};
        for (int col = 0; col < static_cast<int>(std::size(cells)); ++col) {
            auto* item = new QTableWidgetItem(cells[col]);
            // Column 2 is 구매금액; amounts are set to the right so that their digits line up.
            if (col == 2)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_list->setItem(r, col, item);
        }
    }
    m_loading = false;
}

// Brings one customer from the list into the boxes. The access is logged first, so that nothing
// personal appears when the log refuses it.
void TZZ00130AForm::showRow(int row)
{
    // The current row is -1 when the table has no current cell, and that must not be used as an
    // index.
    if (row < 0 || row >= m_entries.size())
        return;
    const CustomerRecord& c = m_entries[row].record;
    // Showing the same customer again, for example after a reload, adds no second log entry. The
    // code is remembered only once logging has worked, so a refused customer is tried again at the
    // next selection.
    if (c.code != m_lastShown) {
        if (!recordShown(kAccessShown, c.code, 1)) {
            clearBoxes();
            return;
        }
        m_lastShown = c.code;
    }
    QHash<QString, ConsentAnswer> latest;
    if (!m_registry.consents(c.code, &latest))
        readError(m_registry.lastError());
    // The boxes come before the consents: fillBoxes puts back the stored mailing choice, and
    // showConsents then takes it away if postal consent is not in force. The other way round, a
    // home or office choice would come back without consent.
    fillBoxes(c);
    showConsents(latest);
    // The status as stored, not as edited. registerCustomer compares with it to see whether this
    // save is what withdraws the customer.
    m_storedStatus = c.status;
    m_isNew = false;
}

void TZZ00130AForm::moveToCode(const QString& code)
{
    // Starts at the last row, which is used when the code is not found. With 5 customers and an
    // unknown code, row 4 is shown. With none the start is -1, and the boxes are cleared.
    int target = static_cast<int>(m_entries.size()) - 1;
    for (int r = 0; r < m_entries.size(); ++r) {
        if (m_entries[r].record.code.compare(code, Qt::CaseInsensitive) == 0) {
            target = r;
            break;
        }
    }
    if (target < 0) {
        clearBoxes();
        return;
    }
    // The signal is held back and showRow called once by hand. Relying on the signal would show
    // nothing when the target row is already the current one, and leaving it on would show the
    // customer twice.
    m_loading = true;
    m_list->setCurrentCell(target, 0);
    m_loading = false;
    showRow(target);
}

// --- boxes ------------------------------------------------------------------------------

void TZZ00130AForm::clearBoxes()
{
    const QList<QLineEdit*> boxes = {m_code,         m_name,         m_spouseName,   m_homePhone,
                                     m_mobilePhone,  m_workplace,    m_workPhone,    m_size,
                                     m_homePostcode, m_homeAddress1, m_homeAddress2, m_workPostcode,
                                     m_workAddress1, m_workAddress2, m_email,        m_remark};
    for (QLineEdit* box : boxes)
        box->clear();
    for (DateEdit* d : {m_joinDate, m_leaveDate, m_birthDate, m_weddingDate, m_spouseBirthDate})
        d->clear();
    m_resident->setStored(QString(), QString());
    // The first item is the default for a new customer, for example "0:가입" for the status. A combo
    // that could not be filled from the database has no items and stays at -1.
    for (QComboBox* c : {m_sex, m_birthCalendar, m_grade, m_spouseCalendar, m_mailTo, m_job, m_status})
        c->setCurrentIndex(c->count() > 0 ? 0 : -1);
    m_amount->setText(Fixed4().format(kAmountFormat));
    // postcodeLeft looks up a postcode only when this flag is set, so it is reset whenever the
    // program itself has written the box.
    m_homePostcode->setModified(false);
    m_workPostcode->setModified(false);
    // Must follow the loop over the combos. That loop sets the mailing choice to its first item,
    // home, and with no consent this call changes it to "2:미발송".
    showConsents({});
    // With an empty stored status, a new customer entered as already withdrawn also gets the
    // withdrawal question.
    m_storedStatus.clear();
}

// Writes the record's fields and nothing else: the consent answers, m_storedStatus and m_isNew
// stay as they are. failWrite depends on this to put typed values back without losing what kind of
// save was under way.
void TZZ00130AForm::fillBoxes(const CustomerRecord& c)
{
    m_code->setText(c.code);
    m_name->setText(c.name);
    // The stored number goes in together with the customer's code, because the box treats a number
    // belonging to another customer as one it cannot open.
    m_resident->setStored(c.residentNumber, c.code);
    m_amount->setText(c.purchaseAmount.format(kAmountFormat));
    showCode(m_status, c.status);
    m_joinDate->setValue(c.joinDate);
    m_leaveDate->setValue(c.leaveDate);
    showCode(m_sex, c.sex);
    m_birthDate->setValue(c.birthDate);
    showCode(m_birthCalendar, c.birthCalendar);
    showCode(m_grade, c.grade);
    m_weddingDate->setValue(c.weddingDate);
    m_spouseName->setText(c.spouseName);
    m_spouseBirthDate->setValue(c.spouseBirthDate);
    showCode(m_spouseCalendar, c.spouseCalendar);
    showCode(m_mailTo, c.mailTo);
    m_homePhone->setValue(c.homePhone);
    m_mobilePhone->setValue(c.mobilePhone);
    showCode(m_job, c.jobCode);
    m_workplace->setText(c.workplace);
    m_workPhone->setValue(c.workPhone);
    m_size->setText(c.sizeCode);
    m_homePostcode->setValue(c.homePostcode);
    m_homeAddress1->setText(c.homeAddress1);
    m_homeAddress2->setText(c.homeAddress2);
    m_workPostcode->setValue(c.workPostcode);
    m_workAddress1->setText(c.workAddress1);
    m_workAddress2->setText(c.workAddress2);
    m_email->setText(c.email);
    m_remark->setText(c.remark);
    m_homePostcode->setModified(false);
    m_workPostcode->setModified(false);
}

// The counterpart of fillBoxes; a new field has to be added to both, or failWrite would lose it.
// The consent answers are not part of the record and are gathered by consentAnswers.
CustomerRecord TZZ00130AForm::record() const
{
    CustomerRecord c;
    c.code = m_code->text().trimmed();
    c.name = m_name->text();
    // The box gives digits when a new number was typed and otherwise the stored value unchanged,
    // so this may be clear or encrypted. registerCustomer tests which one it is before saving.
    c.residentNumber = m_residentNumbers ? m_resident->value() : QString();
    c.mainStore = m_services.context.StoreCode.trimmed();
    c.purchaseAmount = Fixed4::fromText(PlainNumberText(m_amount->text()));
    c.status = comboCode(m_status);
    c.joinDate = m_joinDate->value();
    c.leaveDate = m_leaveDate->value();
    c.sex = comboCode(m_sex);
    c.birthDate = m_birthDate->value();
    c.birthCalendar = comboCode(m_birthCalendar);
    c.grade = comboCode(m_grade);
    c.weddingDate = m_weddingDate->value();
    c.spouseName = m_spouseName->text();
    c.spouseBirthDate = m_spouseBirthDate->value();
    c.spouseCalendar = comboCode(m_spouseCalendar);
    c.mailTo = comboCode(m_mailTo);
    c.homePhone = m_homePhone->value();
    c.mobilePhone = m_mobilePhone->value();
    c.jobCode = comboCode(m_job);
    c.workplace = m_workplace->text();
    c.workPhone = m_workPhone->value();
    c.sizeCode = m_size->text();
    c.homePostcode = m_homePostcode->value();
    c.homeAddress1 = m_homeAddress1->text();
    c.homeAddress2 = m_homeAddress2->text();
    c.workPostcode = m_workPostcode->value();
    c.workAddress1 = m_workAddress1->text();
    c.workAddress2 = m_workAddress2->text();
    c.email = m_email->text();
    c.remark = m_remark->text();
    return c;
}

QString TZZ00130AForm::statusCode() const
{
    return comboCode(m_status);
}

// --- commands ---------------------------------------------------------------------------

void TZZ00130AForm::newCode()
{
    // Clearing comes first, so after a failure below the boxes are empty and do not show the
    // former customer beside a message about a new code.
    clearBoxes();
    QString code;
    switch (m_registry.nextCode(&code)) {
    case CustomerRegistry::Outcome::Done:
        break;
    case CustomerRegistry::Outcome::Exhausted:
        m_services.messages.error(QStringLiteral("고객코드 일련번호가 9999를 넘어 새 고객코드를 만들 수 "
                                                 "없습니다......"),
                                  QStringLiteral("오류"));
        return;
    case CustomerRegistry::Outcome::NotFound: // not an outcome of nextCode
    case CustomerRegistry::Outcome::Failed:
        readError(m_registry.lastError());
        return;
    }
    m_code->setText(code);
    // save() receives this flag, and the log entry becomes a registration. The code in the box is
    // still provisional: another terminal may take it first, and save() then reports the one
    // really used.
    m_isNew = true;
    m_name->setFocus(Qt::OtherFocusReason);
}

void TZZ00130AForm::failWrite(const QString& text)
{
    // Roll back and connect again; the list shows what is stored, the boxes
    // keep what the clerk typed.
    Session& session = m_services.session;
    // The rollback ends whatever the failed write left open before the session connects anew and
    // loadList reads the stored state.
    session.rollback();
    session.reconnect();
    const bool wasNew = m_isNew;
    // Copied before the reload so the boxes can be filled from it afterwards. The consent combos
    // are not touched in between, so a second attempt sends the same answers.
    const CustomerRecord typed = record();
    loadList();
    fillBoxes(typed);
    m_isNew = wasNew;
    m_services.messages.error(text, QStringLiteral("오류"));
}

// Checks the input, the key and the withdrawal question in that order, and writes nothing until
// all three have passed. The consent answers and the access entry go to the registry along with
// the record instead of being written separately here.
void TZZ00130AForm::registerCustomer()
{
    const CustomerRecord c = record();
    // Just one problem is reported at a time. The clerk is taken to its box and meets the next
    // one, if there is one, on the next attempt.
    if (const std::optional<CustomerInputProblem> problem = CheckCustomerInput(c)) {
        m_services.messages.error(problem->message, problem->caption);
        if (QWidget* box = m_boxOf.value(problem->column))
            box->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A number kept in clear from before encryption is written only
    // encrypted: without the key this customer cannot be saved.
    if (m_residentNumbers && IsClearResidentNumber(c.residentNumber) && !m_cipher.hasKey()) {
        // Set before the focus moves. Entering the box below calls residentEntered, which would
        // otherwise show the same message a second time.
        m_keyProblemTold = true;
        m_services.messages.error(m_keyProblem, QStringLiteral("오류"));
        m_resident->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Marking a customer withdrawn says first what will be deleted.
    const bool withdrawing = isWithdrawn(c.status) && !isWithdrawn(m_storedStatus);
    if (withdrawing && !m_services.messages.ask(WithdrawalNoticeText(), QStringLiteral("탈퇴 확인")))
        return;
    CustomerChange change;
    change.answers = consentAnswers();
    // A new customer is logged as registered even when the status chosen is a withdrawn one,
    // because m_isNew is tested first. The withdrawal entry is for customers already stored.
    change.access = CustomerAccessRow(m_services,
                                      m_isNew       ? kAccessRegistered
                                      : withdrawing ? kAccessWithdrawn
                                                    : kAccessChanged,
                                      kScreenId, c.code, 1);
    QString saved;
    switch (m_registry.save(c, m_isNew, m_operatorId, &saved, change)) {
    case CustomerRegistry::Outcome::Done:
        break;
    case CustomerRegistry::Outcome::Exhausted:
        m_services.messages.error(QStringLiteral("고객코드 일련번호가 9999를 넘어 새 고객코드를 만들 수 "
                                                 "없습니다......"),
                                  QStringLiteral("오류"));
        return;
    case CustomerRegistry::Outcome::NotFound: // not an outcome of save
    case CustomerRegistry::Outcome::Failed:
        failWrite(QStringLiteral("[공통고객정보] 등록이 취소되었습니다......"));
        return;
    }
    loadList();
    // The registry may have stored a new customer under another code than the one shown. The clerk
    // has to learn of it, since the first code now belongs to someone else.
    if (saved != c.code)
        m_services.messages.info(QStringLiteral("고객코드 %1 은(는) 다른 단말기에서 먼저 등록되어 %2 (으)로 "
                                                "등록하였습니다.")
                                     .arg(c.code, saved),
                                 QStringLiteral("확인"));
    m_services.messages.plain(QStringLiteral("[공통고객정보] 등록되었습니다......"), QStringLiteral("확인"));
    m_newCode->setFocus(Qt::OtherFocusReason);
    // The change is in the log already.
    m_lastShown = saved;
    // Has to come after m_lastShown is set, or showRow would log the customer once more as shown.
    // The code is the saved one, which can differ from the one that was in the box.
    moveToCode(saved);
}

// Deletes the customer whose code is in the box after one confirmation. The access entry is handed
// to the registry with the removal, so no separate log call is made here.
void TZZ00130AForm::deleteCustomer()
{
    const QString code = m_code->text().trimmed();
    if (code.isEmpty()) {
        m_services.messages.error(QStringLiteral("고객코드를 입력하십시요!......"), QStringLiteral("오류"));
        m_resident->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!m_services.messages.ask(QStringLiteral(" 정말 삭제하시겠습니까?"), QStringLiteral("확인")))
        return;
    CustomerChange change;
    change.access = CustomerAccessRow(m_services, kAccessDeleted, kScreenId, code, 1);
    const CustomerRegistry::Outcome outcome = m_registry.remove(code, change);
    // Exhausted has no meaning of its own for a removal and is handled as a failure. NotFound is
    // not an error here: the customer is gone already, so the list is reloaded and a warning shown
    // instead of a rollback.
    if (outcome == CustomerRegistry::Outcome::Failed || outcome == CustomerRegistry::Outcome::Exhausted) {
        failWrite(QStringLiteral("[공통고객정보] 삭제가 취소되었습니다......"));
        return;
    }
    // Either way the list shows what is stored now.
    loadList();
    // The boxes would otherwise go on showing the deleted customer. Moving to the first entry
    // replaces them when other customers remain.
    if (m_entries.isEmpty())
        clearBoxes();
    else
        moveToCode(m_entries.first().record.code);
    if (outcome == CustomerRegistry::Outcome::NotFound)
        m_services.messages.warning(
            QStringLiteral("[공통고객정보] 고객코드 %1 은(는) 저장되어 있지 않습니다. "
                           "다른 단말기에서 이미 삭제되었거나 등록되지 않은 고객입니다.")
                .arg(code),
            QStringLiteral("확인"));
    else
        m_services.messages.plain(QStringLiteral("[공통고객정보] 삭제되었습니다......"),
                                  QStringLiteral("확인"));
    m_newCode->setFocus(Qt::OtherFocusReason);
}

// --- postcodes --------------------------------------------------------------------------

void TZZ00130AForm::fillAddress(bool office, const PostcodeRow& row)
{
    PostcodeEdit* postcode = office ? m_workPostcode : m_homePostcode;
    postcode->setValue(row.code);
    // The value now comes from the table, so leaving the box later must not look it up again and
    // overwrite the rest of the address.
    postcode->setModified(false);
    (office ? m_workAddress1 : m_homeAddress1)->setText(row.address());
    QLineEdit* line2 = office ? m_workAddress2 : m_homeAddress2;
    line2->setText(row.remark);
    line2->setFocus(Qt::OtherFocusReason);
    // The clerk goes on typing the rest of the address behind the street,
    // also when the box was reached by Tab (which selects its text).
    QTimer::singleShot(0, line2, [line2] {
        // Runs from the event loop, when the focus change in progress is finished and the box has
        // selected its text. Done at once, it would be undone by that selection. The box is the
        // timer's context object, so nothing runs if it has been destroyed meanwhile.
        line2->deselect();
        line2->end(false);
    });
}

void TZZ00130AForm::postcodeLeft(bool office)
{
    QLineEdit* postcode = office ? m_workPostcode : m_homePostcode;
    // Only a postcode the clerk changed is looked up: passing through the box
    // keeps the stored address of a customer.
    if (!postcode->isModified())
        return;
    // Reset before the lookup, so that leaving the box again without typing does not start another
    // one.
    postcode->setModified(false);
    const QString code = DigitsOf(postcode->text());
    auto empty = [&] {
        postcode->clear();
        (office ? m_workAddress1 : m_homeAddress1)->clear();
        (office ? m_workAddress2 : m_homeAddress2)->clear();
    };
    // An erased postcode takes both address lines with it, so that no address is left standing
    // without its code.
    if (code.isEmpty()) {
        empty();
        return;
    }
    bool ok = true;
    const std::optional<PostcodeRow> row = m_registry.postcode(code, &ok);
    // A failed read is kept apart from an unknown postcode. After a failure the typed code and the
    // address stay; an unknown code clears all three boxes.
    if (!ok) {
        readError(m_registry.lastError());
        return;
    }
    if (!row) {
        empty();
        return;
    }
    fillAddress(office, *row);
}

// Answers Enter in the second address line, whose text is the place name to search for. Home leads
// on to the office postcode and office to the first consent box when there is already an address.
void TZZ00130AForm::searchPostcode(bool office)
{
    QLineEdit* postcode = office ? m_workPostcode : m_homePostcode;
    QLineEdit* line1 = office ? m_workAddress1 : m_homeAddress1;
    QLineEdit* line2 = office ? m_workAddress2 : m_homeAddress2;
    const QString town = line2->text().trimmed();
    if (!DigitsOf(postcode->text()).isEmpty() || !line1->text().isEmpty()) {
        // The address is there: move on.
        (office ? static_cast<QWidget*>(m_consentRows[0].answer) : m_workPostcode)
            ->setFocus(Qt::TabFocusReason);
        return;
    }
    // By place name, or every postcode when nothing is typed.
    if (!m_registry.searchPostcodes(town, &m_postcodes)) {
        readError(m_registry.lastError());
        return;
    }
    if (m_postcodes.isEmpty())
        return;
    // A single match is taken without asking only if the clerk typed a name. With nothing typed
    // the whole table was read, and even one row there is offered as a choice.
    if (!town.isEmpty() && m_postcodes.size() == 1) {
        fillAddress(office, m_postcodes.first());
        m_postcodes.clear();
        return;
    }
    m_postcodeList->setRowCount(static_cast<int>(m_postcodes.size()));
    for (int r = 0; r < m_postcodes.size(); ++r) {
        const PostcodeRow& p = m_postcodes[r];
        const QString cells[] = {p.code, p.city, p.district, p.town, p.remark};
        for (int c = 0; c < 5; ++c)
            m_postcodeList->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    // Below the address when there is room, above it otherwise.
    const int width = std::min(this->width() - 16, 860);
    const int height = 180;
    const QPoint at = line2->mapTo(this, QPoint(0, 0));
    // With the address at y 500, a box height of 24 and a form height of 700, the list would end
    // at 704, so it goes above, at 320. Near the top of a small form the position is held at 0
    // rather than going negative.
    const int y = at.y() + line2->height() + height <= this->height() ? at.y() + line2->height()
                                                                      : std::max(0, at.y() - height);
    m_postcodeList->setGeometry(8, y, width, height);
    m_postcodeList->show();
    m_postcodeList->raise();
    m_postcodeList->setCurrentCell(0, 0);
    // The list has to hold the focus for Enter and Escape to reach its branch in handleKey. It is
    // also what closes it again, since eventFilter hides the list when focus leaves it.
    m_postcodeList->setFocus(Qt::OtherFocusReason);
}

void TZZ00130AForm::takePostcode(int row)
{
    // Rejects -1, which is the current row when nothing is selected, and rows of a list that has
    // been emptied meanwhile.
    if (row < 0 || row >= m_postcodes.size())
        return;
    // A copy, because m_postcodes is cleared on the next line and a reference into it would no
    // longer be valid.
    const PostcodeRow picked = m_postcodes[row];
    m_postcodes.clear();
    m_postcodeList->hide();
    m_postcodeList->setRowCount(0);
    // The list itself does not know which address it serves. handleKey stored 'H' or 'O' at the
    // last key pressed in a second address line, and that decides where the choice goes.
    fillAddress(m_postcodeMode == QLatin1Char('O'), picked);
}

// --- keys and focus ---------------------------------------------------------------------

void TZZ00130AForm::leaveDateEntered(bool backwards)
{
    // Skips on in the direction the clerk was going: Tab goes to the box after, Shift+Tab to the
    // one before. Always moving forward would make it impossible to get back past this box.
    if (statusCode() == QLatin1String("0")) {
        // A customer who has not withdrawn has no withdrawal date to enter.
        focusNextPrevChild(!backwards);
        return;
    }
    // Offers today as the withdrawal date, but a date already there is kept.
    if (m_leaveDate->value().isEmpty())
        m_leaveDate->setValue(m_today);
}

// What Enter does in an entry box. In the remark, the last of them, it saves the customer; in a
// second address line it searches; elsewhere it acts like Tab.
void TZZ00130AForm::enterStep(QWidget* box)
{
    if (box == m_remark) {
        registerCustomer();
        return;
    }
    if (box == m_homeAddress2 || box == m_workAddress2) {
        searchPostcode(box == m_workAddress2);
        return;
    }
    focusNextPrevChild(true);
}

// Returns true when the key is used up and must not reach the box. The function keys are tested
// first, so they also work while the postcode list is open.
bool TZZ00130AForm::handleKey(QObject* watched, QKeyEvent* event)
{
    const int key = event->key();
    // Respects a disabled button just as a click would, but uses up the key in either case, so the
    // focused box never sees F3, F4 or F9.
    auto run = [](QPushButton* button, auto command) {
        if (button->isEnabled())
            command();
        return true;
    };
    if (key == Qt::Key_F3)
        return run(m_register, [this] { registerCustomer(); });
    if (key == Qt::Key_F4)
        return run(m_delete, [this] { deleteCustomer(); });
    if (key == Qt::Key_F9)
        return run(m_close, [this] { close(); });

    // Remembered on each key in these boxes, so it is set before the Enter that opens the list is
    // handled further down.
    if (watched == m_homeAddress2)
        m_postcodeMode = QLatin1Char('H');
    else if (watched == m_workAddress2)
        m_postcodeMode = QLatin1Char('O');

    // While the list has the focus, Enter takes the row and Escape goes back to the address line
    // it was opened from. Other keys return false, which leaves the arrow keys to the table.
    if (watched == m_postcodeList) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            takePostcode(m_postcodeList->currentRow());
            return true;
        }
        if (key == Qt::Key_Escape) {
            m_postcodeList->hide();
            (m_postcodeMode == QLatin1Char('O') ? m_workAddress2 : m_homeAddress2)->setFocus();
            return true;
        }
        return false;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    auto* box = qobject_cast<QWidget*>(watched);
    // The customer list and the buttons keep their own handling of Enter. If it were taken here,
    // the key would move the focus past a button instead of leaving it to the button.
    if (!box || box == m_list || qobject_cast<QPushButton*>(box) || qobject_cast<QToolButton*>(box))
        return false;
    enterStep(box);
    return true;
}

// Works only for widgets that existed at the end of buildBoxes; one made later needs the filter
// installed by hand. A used key stops here, while focus events are passed on, so each box still
// does its own work afterwards.
bool TZZ00130AForm::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (handleKey(watched, static_cast<QKeyEvent*>(event)))
            return true;
        break;
    case QEvent::FocusIn:
        if (!userFocusReason(event))
            break;
        // Dates are filled in on entering the box, so a new customer's joining date stays empty
        // until the clerk gets there. A date already present is left alone.
        if (watched == m_resident)
            residentEntered();
        else if (watched == m_joinDate && m_joinDate->value().isEmpty())
            m_joinDate->setValue(m_today);
        else if (watched == m_leaveDate)
            leaveDateEntered(static_cast<QFocusEvent*>(event)->reason() == Qt::BacktabFocusReason);
        break;
    case QEvent::FocusOut:
        if (!userFocusReason(event))
            break;
        if (watched == m_homePostcode || watched == m_workPostcode) {
            postcodeLeft(watched == m_workPostcode);
        } else if (watched == m_grade && m_grade->currentIndex() < 0) {
            // Reached when the clerk leaves the grade without choosing, either for a stored code
            // that no item has or for an emptied combo. The customer then gets "F" instead of an
            // empty grade.
            SelectComboByCode(m_grade, QStringLiteral("F"));
        } else if (watched == m_mailTo && m_mailTo->currentIndex() < 0) {
            SelectComboByCode(m_mailTo, QStringLiteral("2"));
        } else if (watched == m_amount) {
            // Brings the typed amount into the same format fillBoxes uses, so it looks alike
            // whether typed or loaded.
            m_amount->setText(Fixed4::fromText(PlainNumberText(m_amount->text())).format(kAmountFormat));
        } else if (watched == m_postcodeList && !m_postcodeList->isHidden()) {
            // Clicking or tabbing elsewhere closes the list without taking a row. The test above
            // leaves out a list that takePostcode or Escape has already hidden, since hiding it
            // also makes it lose the focus.
            m_postcodeList->hide();
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace pos::customers
