/*
 * Shows the peer brands in a grid and lets the user mark the ones to follow. The constructor
 * builds the widgets, connects buttons and keys, and ends by filling the grid through load(). From
 * then on the mark column is the sole record of the choice: toggling rewrites a cell,
 * markedBrands() reads the cells back, and save() passes that list to PeerSalesStore.
 */
#include "peers/TPOS1150MForm.h"

#include "app/AppServices.h"
#include "app/TXStrGrid.h"
#include "app/Widgets.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

using namespace pos::db;
using namespace pos::app;

namespace pos::peers {

namespace {

// The heading texts, the width table and the centred-column numbers follow this order; a column
// moved here must move in those too.
enum Col
{
    No = 0,
    Code = 1,
    Name = 2,
    Mark = 3,
    Count = 4
};

const QString kMark = QStringLiteral("*");

} // namespace

TPOS1150MForm::TPOS1150MForm(AppServices& services, QWidget* parent) : QWidget(parent), m_services(services)
{
    setObjectName(QStringLiteral("TPOS1150MForm"));
    setWindowTitle(QStringLiteral("동업계 설정 [ POS1150M ]"));
    // Closing deletes the form, so it has to be created with new and not used after close().
    setAttribute(Qt::WA_DeleteOnClose);
    resize(460, 520);

    m_save = new QPushButton(QStringLiteral("저장"), this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_close = new QPushButton(QStringLiteral("  종료"), this);
    m_close->setObjectName(QStringLiteral("closeButton"));
    m_close->setAccessibleName(QStringLiteral("종료"));
    for (QPushButton* b : {m_save, m_close})
        b->setAutoDefault(false);

    m_grid = new TXStrGrid(this);
    m_grid->setObjectName(QStringLiteral("brands"));
    m_grid->setAccessibleName(QStringLiteral("동업계 브랜드"));
    m_grid->setGridColCount(Col::Count);
    m_grid->setGridRowCount(2);
    m_grid->setHCol({QStringLiteral("No."), QStringLiteral("코드"), QStringLiteral("브랜드명"),
                     QStringLiteral("설정여부")});
    m_grid->setAlignCenterCols({QStringLiteral("1"), QStringLiteral("3")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const int widths[] = {40, 80, 200, 80};
    for (int c = 0; c < Col::Count; ++c)
        m_grid->setGridColWidth(c, widths[c]);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_grid, 1);

    // Key presses go to the grid while it has the focus, so the form has to catch Space there.
    m_grid->installEventFilter(this);
    connect(m_grid, &TXStrGrid::cellDoubleClicked, this, [this](int, int) { toggleCurrent(); });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);

    load();
}

void TPOS1150MForm::load()
{
    QList<PeerChoice> choices;
    QString error;
    if (!LoadPeerChoices(m_services.session, m_services.context.StoreCode, &choices, &error)) {
        m_services.messages.error(error, QStringLiteral("오류"));
        return;
    }
    // Cleared first because the grid keeps row 1 even with no brands, and that row must not show
    // old text.
    ClearGridFrom(m_grid, 1, 0);
    // Heading row plus one row per brand, but at least 2: 0 brands give max(2, 1) = 2, 5 brands
    // give 6.
    m_grid->setGridRowCount(std::max<int>(2, static_cast<int>(choices.size()) + 1));
    for (int i = 0; i < choices.size(); ++i) {
        const int row = i + 1;
        m_grid->setCell(row, Col::No, QString::number(row));
        m_grid->setCell(row, Col::Code, choices[i].code);
        m_grid->setCell(row, Col::Name, choices[i].name);
        m_grid->setCell(row, Col::Mark, choices[i].followed ? kMark : QString());
    }
    m_grid->setCurrent(1, Col::Code);
}

bool TPOS1150MForm::eventFilter(QObject* watched, QEvent* event)
{
    // Space toggles as a double-click does, for the keyboard.
    if (watched == m_grid && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        toggleCurrent();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TPOS1150MForm::toggleCurrent()
{
    const int row = m_grid->gridRow();
    if (row < 1)
        return;
    // Unmarking writes a blank while load() writes empty text; both count as unmarked, since only
    // an exact "*" is compared.
    m_grid->setCell(row, Col::Mark, m_grid->cell(row, Col::Mark) == kMark ? QStringLiteral(" ") : kMark);
}

QList<PeerBrand> TPOS1150MForm::markedBrands() const
{
    QList<PeerBrand> brands;
    // The filler row of an empty list can be marked too, so rows without a code are skipped.
    for (int r = 1; r < m_grid->gridRowCount(); ++r)
        if (m_grid->cell(r, Col::Mark) == kMark && !m_grid->cell(r, Col::Code).isEmpty())
            brands.append({m_grid->cell(r, Col::Code), m_grid->cell(r, Col::Name)});
    return brands;
}

SaveOutcome TPOS1150MForm::save()
{
    PeerSalesStore store(m_services.session, m_services.messages, m_services.context.StoreCode);
    const SaveOutcome outcome = store.saveFollowed(markedBrands());
    // Other outcomes leave the screen open with its marks. The outcome is a local copy, so
    // returning it does not touch the form after close().
    if (outcome == SaveOutcome::Done) {
        m_services.messages.info(kSaveDone, QStringLiteral("저장 완료"));
        close();
    }
    return outcome;
}

} // namespace pos::peers
