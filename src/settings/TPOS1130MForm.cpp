/*
 * Shows one group of a code list at a time and lets the clerk add or drop single codes. Picking a
 * group in the list or pressing Enter in the group line leads to listGroup, which refills the
 * grid. A double click or Enter on a grid row copies that row into the boxes, and the two commands
 * act on those boxes. The group line is the shared state: group() reads it afresh for the listing,
 * the registration and the deletion.
 */
#include "settings/TPOS1130MForm.h"

#include "app/AppServices.h"
#include "app/TXStrGrid.h"
#include "app/Widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace pos::app;

namespace pos::settings {

namespace {

// Covers both the main Return key and the keypad Enter. The type is tested first because the cast
// is valid for key events only.
bool isEnter(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

TPOS1130MForm::TPOS1130MForm(AppServices& services, QWidget* parent)
    : QWidget(parent), m_services(services), m_codes(services.session, services.messages)
{
    setObjectName(QStringLiteral("TPOS1130MForm"));
    setWindowTitle(QStringLiteral("기초 코드 등록 [ POS1130M ]"));
    // close() also deletes the form, so it has to be created on the heap.
    setAttribute(Qt::WA_DeleteOnClose);

    // The group list is always open; its edit line shows the chosen group and
    // takes a group typed by hand.
    m_groupLine = new UpperLineEdit(this);
    m_groupLine->setObjectName(QStringLiteral("groupLine"));
    m_groups = new QListWidget(this);
    m_groups->setObjectName(QStringLiteral("groups"));
    m_groups->setFixedWidth(180);
    m_code = new UpperLineEdit(this);
    m_code->setObjectName(QStringLiteral("code"));
    m_code->setMaxLength(20);
    m_name = new UpperLineEdit(this);
    m_name->setObjectName(QStringLiteral("codeName"));
    m_name->setMaxLength(100);

    m_register = new QPushButton(QStringLiteral("  등록"), this);
    m_register->setObjectName(QStringLiteral("registerButton"));
    m_register->setAccessibleName(QStringLiteral("등록"));
    m_delete = new QPushButton(QStringLiteral("  삭제"), this);
    m_delete->setObjectName(QStringLiteral("deleteButton"));
    m_delete->setAccessibleName(QStringLiteral("삭제"));
    m_close = new QPushButton(QStringLiteral("  종료"), this);
    m_close->setObjectName(QStringLiteral("closeButton"));
    m_close->setAccessibleName(QStringLiteral("종료"));

    auto caption = [this](const QString& text, QWidget* box) {
        auto* label = new QLabel(text, this);
        SetCaption(label, box);
        return label;
    };
    auto* left = new QVBoxLayout;
    left->addWidget(caption(QStringLiteral("코드구분"), m_groupLine));
    left->addWidget(m_groupLine);
    left->addWidget(m_groups, 1);
    m_groups->setAccessibleName(QStringLiteral("코드구분 목록"));

    auto* boxes = new QGridLayout;
    boxes->addWidget(caption(QStringLiteral("코      드"), m_code), 0, 0);
    boxes->addWidget(m_code, 0, 1);
    boxes->addWidget(caption(QStringLiteral("코  드  명"), m_name), 1, 0);
    boxes->addWidget(m_name, 1, 1);

    m_grid = new TXStrGrid(this);
    m_grid->setObjectName(QStringLiteral("codes"));
    m_grid->setAccessibleName(QStringLiteral("코드 목록"));
    m_grid->setGridColCount(4);
    // Grid row 0 holds the headings and counts as a row, so a count of 1 means an empty list.
    m_grid->setGridRowCount(1);
    m_grid->setHCol({"No.", "코드구분", "코드", "코드명"});
    m_grid->setAlignCenterCols({"1", "2"});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const int widths[] = {40, 70, 90, 200};
    for (int c = 0; c < 4; ++c)
        m_grid->setGridColWidth(c, widths[c]);

    auto* right = new QVBoxLayout;
    right->addLayout(boxes);
    right->addWidget(m_grid, 1);
    auto* body = new QHBoxLayout;
    body->addLayout(left);
    body->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_register);
    buttons->addWidget(m_delete);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(body, 1);
    resize(640, 440);

    // These three boxes share eventFilter, which gives Enter a different step in each of them.
    for (QWidget* w :
         {static_cast<QWidget*>(m_groupLine), static_cast<QWidget*>(m_code), static_cast<QWidget*>(m_name)})
        w->installEventFilter(this);

    // The text goes into the group line first, since listGroup reads the group from there and not
    // from the list.
    connect(m_groups, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        m_groupLine->setText(item->text());
        listGroup();
    });
    // Activation covers the keyboard. A double click can raise both signals, which merely lists
    // the same group again.
    connect(m_groups, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        m_groupLine->setText(item->text());
        listGroup();
    });
    connect(m_register, &QPushButton::clicked, this, &TPOS1130MForm::registerCode);
    connect(m_delete, &QPushButton::clicked, this, &TPOS1130MForm::deleteCode);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    // The signal counts data rows from 0 while takeRow counts the heading as row 0, so the first
    // code, row 0 here, becomes 1.
    connect(m_grid, &TXStrGrid::cellDoubleClicked, this, [this](int row, int) { takeRow(row + 1); });
    connect(m_grid, &TXStrGrid::gridKeyPressed, this, [this](QKeyEvent* event) {
        if (isEnter(event) && m_grid->gridRow() >= 1)
            takeRow(m_grid->gridRow());
    });

    loadGroups();
}

QString TPOS1130MForm::group() const
{
    return GroupOf(m_groupLine->text());
}

// Refills the list from m_codes. When the read fails the list stays empty, and a group can still
// be typed by hand.
void TPOS1130MForm::loadGroups()
{
    m_groups->clear();
    QStringList items;
    if (m_codes.groups(&items))
        m_groups->addItems(items);
    m_groups->setCurrentRow(-1);
}

// Rebuilds the grid for the current group. The old rows go before the read, so a failed read
// cannot leave another group's codes on show. An empty group skips the read and ends with headings
// only.
void TPOS1130MForm::listGroup()
{
    ClearGridFrom(m_grid, 1, 0);
    m_grid->setGridRowCount(1);
    QList<BasicCode> codes;
    if (!group().isEmpty() && !m_codes.codes(group(), &codes))
        return;
    // One row more than the codes, for the headings: 3 codes give a count of 4 and fill rows 1 to
    // 3.
    m_grid->setGridRowCount(static_cast<int>(codes.size()) + 1);
    int row = 1;
    for (const BasicCode& c : std::as_const(codes)) {
        m_grid->setCell(row, 0, QString::number(row));
        m_grid->setCell(row, 1, c.group);
        m_grid->setCell(row, 2, c.code);
        m_grid->setCell(row, 3, c.name);
        ++row;
    }
    m_code->setFocus();
}

// Any result but Done leaves the boxes as typed, so the clerk can correct them. On success the
// group line is kept, and the new listing shows the same group.
void TPOS1130MForm::registerCode()
{
    if (m_codes.registerCode(group(), m_code->text(), m_name->text()) != BasicCodes::Result::Done)
        return;
    m_code->clear();
    m_name->clear();
    listGroup();
}

// Needs only the group and the code; the name box plays no part. The boxes are cleared only once
// the removal is Done.
void TPOS1130MForm::deleteCode()
{
    if (m_codes.remove(group(), m_code->text()) != BasicCodes::Result::Done)
        return;
    m_code->clear();
    m_name->clear();
    listGroup();
}

// Rows outside 1 to count - 1 and rows without a code are ignored, so the boxes keep their text.
// The group line is not touched.
void TPOS1130MForm::takeRow(int row)
{
    if (row < 1 || row >= m_grid->gridRowCount() || m_grid->cell(row, 2).isEmpty())
        return;
    m_code->setText(m_grid->cell(row, 2));
    m_name->setText(m_grid->cell(row, 3));
    m_code->setFocus();
}

bool TPOS1130MForm::eventFilter(QObject* watched, QEvent* event)
{
    if (isEnter(event)) {
        if (watched == m_groupLine)
            listGroup();
        else if (watched == m_code)
            m_name->setFocus();
        else if (watched == m_name)
            m_register->setFocus();
        // Enter is consumed here, so neither the box nor the form handles it a second time.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace pos::settings
