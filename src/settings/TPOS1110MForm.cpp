/*
 * Looks products up and shows them in a grid and a row of boxes. A range search goes from the
 * range panel through startRange to the grid; a typed code goes through lookUp, which cuts it by
 * m_layout, lists the whole style and fills the boxes with one of its products. takeRow goes the
 * other way, from the grid to the boxes. The event filter drives the entry fields by Enter, and
 * m_layout has to be loaded before a code can be cut, so the constructor does that and each range
 * search refreshes it.
 */
#include "settings/TPOS1110MForm.h"

#include "app/AppServices.h"
#include "app/TXStrGrid.h"
#include "app/Widgets.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace pos::app;
using namespace pos::db;

namespace pos::settings {

namespace {

// Grid columns from the left; Count is their number, not a column. The header texts, the widths
// and the column numbers given as strings to the alignment calls follow this order and have to
// change with it.
enum Col
{
    No,
    Code,
    Style,
    Colour,
    Size,
    Price,
    ItemName,
    Count
};

// The type is tested before the cast, since only key events may be read as QKeyEvent. Key_Return
// is the main key, Key_Enter the one on the number pad.
bool isEnter(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

TPOS1110MForm::TPOS1110MForm(AppServices& services, QWidget* parent)
    : QWidget(parent), m_services(services), m_info(services.session, services.messages)
{
    setObjectName(QStringLiteral("TPOS1110MForm"));
    setWindowTitle(QStringLiteral("제품 정보 조회 [ POS1110M ]"));
    // Closing deletes the form, so it has to be created with new and not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);

    // A width of 0 leaves the box free to grow with the layout, as the item name does.
    auto box = [this](const QString& name, bool readOnly, int width) {
        auto* b = new UpperLineEdit(this);
        b->setObjectName(name);
        b->setReadOnly(readOnly);
        if (width > 0)
            b->setFixedWidth(width);
        return b;
    };
    m_code = box(QStringLiteral("productCode"), false, 140);
    m_style = box(QStringLiteral("style"), true, 90);
    m_colour = box(QStringLiteral("colour"), true, 50);
    m_size = box(QStringLiteral("size"), true, 50);
    m_price = box(QStringLiteral("price"), false, 90);
    m_price->setAlignment(Qt::AlignRight);
    m_itemName = box(QStringLiteral("itemName"), false, 0);

    m_again = new QPushButton(QStringLiteral("다시조회"), this);
    m_again->setObjectName(QStringLiteral("againButton"));
    m_close = new QPushButton(QStringLiteral("  종료"), this);
    m_close->setObjectName(QStringLiteral("closeButton"));
    m_close->setAccessibleName(QStringLiteral("종료"));

    auto caption = [](const QString& text, QWidget* owner, QWidget* target) {
        auto* label = new QLabel(text, owner);
        SetCaption(label, target);
        return label;
    };
    auto* boxes = new QGridLayout;
    boxes->addWidget(caption(QStringLiteral("제품코드"), this, m_code), 0, 0);
    boxes->addWidget(m_code, 0, 1);
    boxes->addWidget(caption(QStringLiteral("품번"), this, m_style), 0, 2);
    boxes->addWidget(m_style, 0, 3);
    boxes->addWidget(caption(QStringLiteral("색상"), this, m_colour), 0, 4);
    boxes->addWidget(m_colour, 0, 5);
    boxes->addWidget(caption(QStringLiteral("사이즈"), this, m_size), 0, 6);
    boxes->addWidget(m_size, 0, 7);
    boxes->addWidget(caption(QStringLiteral("판매단가"), this, m_price), 1, 0);
    boxes->addWidget(m_price, 1, 1);
    boxes->addWidget(caption(QStringLiteral("품명"), this, m_itemName), 1, 2);
    boxes->addWidget(m_itemName, 1, 3, 1, 5);
    boxes->setColumnStretch(8, 1);

    m_rangePanel = new QFrame(this);
    m_rangePanel->setObjectName(QStringLiteral("rangePanel"));
    m_rangePanel->setFrameShape(QFrame::StyledPanel);
    m_from = box(QStringLiteral("fromStyle"), false, 120);
    // box() makes its field a child of the form. As a child of the panel the field is hidden and
    // shown together with it.
    m_from->setParent(m_rangePanel);
    m_to = box(QStringLiteral("toStyle"), false, 120);
    m_to->setParent(m_rangePanel);
    m_start = new QPushButton(QStringLiteral("조회시작"), m_rangePanel);
    m_start->setObjectName(QStringLiteral("startButton"));
    auto* panel = new QHBoxLayout(m_rangePanel);
    panel->addWidget(caption(QStringLiteral("제품코드"), m_rangePanel, m_from));
    // The caption reads the same as that of the product code box above, so the accessible name
    // tells the two fields apart.
    m_from->setAccessibleName(QStringLiteral("제품코드 조회 시작"));
    panel->addWidget(m_from);
    panel->addWidget(caption(QStringLiteral("조회구간"), m_rangePanel, m_to));
    panel->addWidget(m_to);
    panel->addWidget(m_start);
    panel->addStretch(1);

    m_grid = new TXStrGrid(this);
    m_grid->setObjectName(QStringLiteral("products"));
    m_grid->setAccessibleName(QStringLiteral("제품 목록"));
    m_grid->setGridColCount(Col::Count);
    m_grid->setGridRowCount(1);
    m_grid->setHCol({"No.", "제품코드", "품번", "색상", "사이즈", "판매단가", "품명"});
    m_grid->setAlignCenterCols({"3", "4"});
    m_grid->setAlignRightCols({"5"});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const int widths[] = {40, 140, 90, 50, 60, 90, 160};
    for (int c = 0; c < Col::Count; ++c)
        m_grid->setGridColWidth(c, widths[c]);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_again);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(boxes);
    layout->addWidget(m_rangePanel);
    layout->addWidget(m_grid, 1);
    resize(720, 520);

    // Only these three fields send their keys through eventFilter; the grid reports Enter by its
    // own signal below.
    for (QWidget* w :
         {static_cast<QWidget*>(m_code), static_cast<QWidget*>(m_from), static_cast<QWidget*>(m_to)})
        w->installEventFilter(this);
    connect(m_start, &QPushButton::clicked, this, &TPOS1110MForm::startRange);
    connect(m_again, &QPushButton::clicked, this, &TPOS1110MForm::askAgain);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    // The signal counts data rows from 0, while takeRow counts the header as row 0, so the first
    // product, row 0 here, is row 1 there.
    connect(m_grid, &TXStrGrid::cellDoubleClicked, this, [this](int row, int) { takeRow(row + 1); });
    connect(m_grid, &TXStrGrid::gridKeyPressed, this, [this](QKeyEvent* event) {
        if (isEnter(event) && m_grid->gridRow() >= 1)
            takeRow(m_grid->gridRow());
    });

    // The list starts empty, with the range panel up.
    loadLayout();
    m_from->setFocus();
}

// The result can be ignored: on a database error the message has been shown and m_layout holds the
// default layout.
void TPOS1110MForm::loadLayout()
{
    m_info.loadLayout(m_services.context.StoreCode, &m_layout);
}

// Grid row 0 is the header, so three products need a row count of 4 and fill rows 1 to 3. The old
// rows are cleared before the count changes.
void TPOS1110MForm::showRows(const QList<ProductInfoRow>& rows)
{
    ClearGridFrom(m_grid, 1, 0);
    m_grid->setGridRowCount(static_cast<int>(rows.size()) + 1);
    const int colourLength = m_services.context.barcodeLayout.colourLength;
    int row = 1;
    for (const ProductInfoRow& r : rows) {
        m_grid->setCell(row, Col::No, QString::number(row));
        m_grid->setCell(row, Col::Code, ComposeProductCode(r, colourLength));
        m_grid->setCell(row, Col::Style, r.style);
        m_grid->setCell(row, Col::Colour, r.colour);
        m_grid->setCell(row, Col::Size, r.size);
        m_grid->setCell(row, Col::Price, r.price.format(QStringLiteral("#,##0")));
        m_grid->setCell(row, Col::ItemName, r.itemName);
        ++row;
    }
}

// An empty lower bound becomes one blank and an empty upper bound ten Zs, because the query needs
// both ends. With only "B" typed as the upper bound the search runs from " " to "B".
void TPOS1110MForm::startRange()
{
    m_rangePanel->hide();
    const QString from = m_from->text().isEmpty() ? QStringLiteral(" ") : m_from->text();
    const QString to = m_to->text().isEmpty() ? QStringLiteral("ZZZZZZZZZZ") : m_to->text();
    // Cleared before the query, so that a failed search does not leave the previous products
    // looking like its result.
    ClearGridFrom(m_grid, 1, 0);
    QList<ProductInfoRow> rows;
    if (m_info.listRange(from, to, &rows))
        showRows(rows);
    // Picks up layout settings changed since the form opened, for the next code typed.
    loadLayout();
}

// Only the style part of the code goes to the query; colour and size just choose which row fills
// the boxes. When the query fails, the grid and the boxes keep what they had. When the style has
// no products, the boxes show the parts cut from the code, with price 0.
void TPOS1110MForm::lookUp()
{
    const ProductCodeParts parts = CutProductCode(m_code->text(), m_layout);
    QList<ProductInfoRow> rows;
    if (!m_info.listStyle(parts.style, &rows))
        return;
    showRows(rows);
    if (rows.isEmpty()) {
        m_style->setText(parts.style);
        m_colour->setText(parts.colour);
        m_size->setText(parts.size);
        m_price->setText(QStringLiteral("0"));
        m_itemName->clear();
    } else {
        // The boxes show the product of the code when the style has it, else
        // the last one listed.
        int pick = static_cast<int>(rows.size()) - 1;
        // Both sides are compared without padding blanks. With sizes 090, 095 and 100 in one
        // colour, a code for 095 picks index 1, while a code without a size matches none of them
        // and stays at index 2. If several rows match, the last one wins.
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].colour.trimmed() == parts.colour && rows[i].size.trimmed() == parts.size)
                pick = i;
        const ProductInfoRow& r = rows[pick];
        m_style->setText(r.style);
        m_colour->setText(r.colour);
        m_size->setText(r.size);
        m_price->setText(r.price.format(QStringLiteral("#,##0")));
        m_itemName->setText(r.itemName);
    }
    m_price->setFocus();
}

// Brings back the panel that startRange hid. The products listed stay until the next search.
void TPOS1110MForm::askAgain()
{
    m_from->clear();
    m_to->clear();
    m_rangePanel->show();
    m_from->setFocus();
}

// Ignores the header, rows outside the grid and rows without a style, such as a cleared one. The
// texts are copied as displayed, without a new query, and the focus goes to the code so that Enter
// looks it up.
void TPOS1110MForm::takeRow(int row)
{
    if (row < 1 || row >= m_grid->gridRowCount() || m_grid->cell(row, Col::Style).isEmpty())
        return;
    m_code->setText(m_grid->cell(row, Col::Code));
    m_style->setText(m_grid->cell(row, Col::Style));
    m_colour->setText(m_grid->cell(row, Col::Colour));
    m_size->setText(m_grid->cell(row, Col::Size));
    m_price->setText(m_grid->cell(row, Col::Price));
    m_itemName->setText(m_grid->cell(row, Col::ItemName));
    m_code->setFocus();
}

// Enter moves from the lower bound to the upper, starts the search from there, or looks up the
// code. It is consumed for every watched object, so a field newly given this filter needs its own
// branch or its Enter does nothing.
bool TPOS1110MForm::eventFilter(QObject* watched, QEvent* event)
{
    if (isEnter(event)) {
        if (watched == m_from)
            m_to->setFocus();
        else if (watched == m_to)
            startRange();
        else if (watched == m_code)
            lookUp();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace pos::settings
